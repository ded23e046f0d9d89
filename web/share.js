// A walk as a link: the run's recording (a key script with its timer ticks,
// so that a replay draws the same screens, face and report included) put
// into the address as ?keys=.  A short script goes in as it is, its lines
// split by ';'; a longer one is compressed with the browser's own
// CompressionStream (raw deflate) and written in base64url after "z:",
// each line's frame there written as the count of frames since the line
// before (a recording's ticks lines, nearly one a frame, then repeat and
// compress about four times better).
// A link longer than kLinkLimit characters is not made: past that, common
// web servers and messengers refuse or cut an address, and the recording is
// to be downloaded instead.
'use strict';

window.mazewalkShare = (function () {
  const kInlineLimit = 1000;   // characters of ?keys= written out as the script itself
  const kLinkLimit = 8000;     // characters of a whole link
  const kCompressed = 'z:';

  // The script's lines without comments, blank lines or spaces at the ends.
  function lines(text) {
    return text.split(/\r?\n/).map((l) => l.replace(/#.*/, '').trim()).filter((l) => l !== '');
  }

  function toBase64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(plain.length);
    for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }

  async function through(stream, bytes) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }

  // Each line's frame as the frames since the line before, and back.
  function toSteps(list) {
    let last = 0;
    return list.map((line) => line.replace(/^\d+/, (frame) => {
      const step = Number(frame) - last;
      last = Number(frame);
      return String(step);
    }));
  }
  function fromSteps(list) {
    let frame = 0;
    return list.map((line) => line.replace(/^\d+/, (step) => String(frame += Number(step))));
  }

  // The value of ?keys= for a script.
  async function encode(text) {
    const inline = lines(text).join(';');
    if (inline.length <= kInlineLimit) return inline;
    const stepped = toSteps(lines(text)).join(';');
    const packed = await through(new CompressionStream('deflate-raw'), new TextEncoder().encode(stepped));
    return kCompressed + toBase64url(packed);
  }

  function isCompressed(value) { return value.startsWith(kCompressed); }

  // The script of a compressed ?keys= (its lines split by ';').
  async function decode(value) {
    const bytes = await through(new DecompressionStream('deflate-raw'),
                                fromBase64url(value.slice(kCompressed.length)));
    return fromSteps(new TextDecoder('utf-8', { fatal: true }).decode(bytes).split(';')).join(';');
  }

  // A query part as the address shows it: spaces as '+', and ';' and ':'
  // (which need no escape in a query) as they are.
  function component(value) {
    return encodeURIComponent(value).replace(/%20/g, '+').replace(/%3B/gi, ';').replace(/%3A/gi, ':');
  }

  // The link: `base` (the page's address without its query), the settings
  // of `kept` (name -> value, in order), then keys.  Resolves to
  // {url, tooLong}.
  async function link(base, kept, recording) {
    const parts = [];
    for (const [name, value] of kept) parts.push(`${name}=${component(value)}`);
    parts.push(`keys=${component(await encode(recording))}`);
    const url = `${base}?${parts.join('&')}`;
    return { url, tooLong: url.length > kLinkLimit };
  }

  // The "Share this walk" control of a run that has ended: the link opens
  // the same maze (the address's settings but the page's own: keys, touch,
  // stats) and replays `recording`; `made(url)` is told the link.
  function offer(params, recording, made) {
    const note = document.getElementById('shareNote');
    const field = document.getElementById('shareField');
    const input = document.getElementById('shareLink');
    document.getElementById('share').hidden = false;
    document.getElementById('shareButton').onclick = async () => {
      const kept = [...params].filter(([name]) => !['keys', 'touch', 'stats'].includes(name));
      const { url, tooLong } = await link(location.origin + location.pathname, kept, recording);
      if (tooLong) {
        note.textContent = `This walk is too long for a link (${url.length} characters; links ` +
          `stop at ${kLinkLimit}): download its recording instead.`;
        return;
      }
      history.replaceState(null, '', url);
      input.value = url;
      field.hidden = false;
      made(url);
      try {
        await navigator.clipboard.writeText(url);
        note.textContent = 'The link is in the address bar and on the clipboard.';
      } catch (e) {
        note.textContent = 'The link is in the address bar and above (the clipboard was refused).';
        input.select();
      }
    };
  }

  // The control, for the recording at `file` of the run's file system `fs`
  // (none when the run wrote none).
  function offerRecording(fs, file, params, made) {
    let recording;
    try {
      recording = new TextDecoder().decode(fs.readFile(file));
    } catch (e) {
      return;
    }
    offer(params, recording, made);
  }

  return { encode, decode, isCompressed, link, lines, offer, offerRecording, kLinkLimit };
})();
