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
// to be downloaded instead.  A link from elsewhere may be longer, and may
// inflate to far more than it holds: it is inflated as a stream, its lines'
// frames restored as they come, and refused past kScriptLimit characters
// (what the native program reads of a key script from a pipe) before more
// is kept.
'use strict';

window.mazewalkShare = (function () {
  const kInlineLimit = 1000;   // characters of ?keys= written out as the script itself
  const kLinkLimit = 8000;     // characters of a whole link
  const kScriptLimit = 64 * 1024 * 1024;   // characters of a script inflated: 64 MB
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
  // The bytes a stream's reader gives, or null (the stream cancelled) once
  // they come to more than `limit`: what comes from outside is never kept
  // past its bound.
  async function readBounded(reader, limit) {
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        await reader.cancel().catch(() => {});
        return null;
      }
      pieces.push(value);
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  }


  async function through(stream, bytes) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }

  // Each line's frame as the frames since the line before (decode puts the
  // frames back).
  function toSteps(list) {
    let last = 0;
    return list.map((line) => line.replace(/^\d+/, (frame) => {
      const step = Number(frame) - last;
      last = Number(frame);
      return String(step);
    }));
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

  // The inflated bytes of a compressed ?keys=, a piece at a time, each
  // handed to `take`; false once `take` says to stop (the rest never
  // inflated).  The compressed bytes go in a kilobyte at a time as the
  // pieces are taken, so that what waits inflated is at most a kilobyte's
  // worth.
  async function inflate(compressed, take) {
    let at = 0;
    const source = new ReadableStream({
      pull(controller) {
        if (at >= compressed.length) controller.close();
        else controller.enqueue(compressed.subarray(at, at += 1024));
      },
    }, { highWaterMark: 0 });
    const reader = source.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return true;
      if (!take(value)) {
        await reader.cancel();
        return false;
      }
    }
  }

  function tooLong() {
    const error = new Error(`longer than ${kScriptLimit} characters once inflated`);
    error.limit = kScriptLimit;
    return error;
  }

  // The script of a compressed ?keys= (its lines split by ';').  Inflated
  // once only to be counted, so that one past kScriptLimit is refused (an
  // Error with `limit` set) having kept nothing; then again, its frames
  // restored a piece at a time.  Any other Error for what is not a
  // compressed script.
  async function decode(value) {
    const compressed = fromBase64url(value.slice(kCompressed.length));
    let size = 0;
    if (!await inflate(compressed, (piece) => (size += piece.length) <= kScriptLimit)) throw tooLong();
    const text = new TextDecoder('utf-8', { fatal: true });
    let frame = 0;
    const restore = (part) => part.replace(/(^|;)(\d+)/g, (m, split, step) => split + (frame += Number(step)));
    const pieces = [];   // the script so far, in pieces that end with a line
    let length = 0;
    let pending = '';    // the line not yet ended
    const add = (chunk) => {
      const whole = pending + chunk;
      const end = whole.lastIndexOf(';') + 1;
      pending = whole.slice(end);
      if (end > 0) {
        const restored = restore(whole.slice(0, end));
        pieces.push(restored);
        length += restored.length;
      }
      return length + pending.length <= kScriptLimit;
    };
    if (!await inflate(compressed, (piece) => add(text.decode(piece, { stream: true }))) ||
        !add(text.decode()))
      throw tooLong();
    pieces.push(restore(pending));
    return pieces.join('');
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

  return { encode, decode, isCompressed, link, lines, offer, offerRecording, kLinkLimit, kScriptLimit,
           toBase64url, fromBase64url, readBounded };
})();
