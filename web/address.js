// The page's settings from its address (?prog=, ?options=, ?keys=, ?fps=,
// ?touch=, ?movie=, ?stats=, ?seed= through web/seed.js, ?map= and ?edit=
// through web/world_link.js), and what is wrong with them in the address's
// own words: each bad parameter is named as the address names it, with
// what it accepts, and one given twice is refused by its name.  Parameters
// the page does not know are left alone (a link may carry a site's or a
// messenger's own).
//
// The page checks what only it knows (which programs it has, patterngen's
// option bits) and fetches the key script; the program itself checks the
// frames per second and the script's lines, as it does natively, and its
// message (which names its variable, MAZEWALK_FPS or MAZEWALK_KEYS) is put
// here in the address's words.
'use strict';

window.mazewalkAddress = (function () {
  const kPrograms = ['mazewalk', 'patterngen'];
  const kScriptForm = 'A key script is lines of FRAME BYTE… (a frame count, then the keyboard\'s ' +
    'bytes in two hexadecimal digits each, e.g. 0 E0 48), split by ; or newlines; # starts a comment.';
  const kKeysTake = '?keys= takes the script itself or the path of a key script on this page\'s own site.';

  // A bad parameter: `param` as the address names it.
  class Problem extends Error {
    constructor(param, message) {
      super(message);
      this.param = param;
    }
  }

  function program(params) {
    const prog = params.get('prog');
    if (prog === null || prog === '') return 'mazewalk';
    if (kPrograms.includes(prog)) return prog;
    const copybench = prog === 'copybench' ? ' (copybench measures the machine it runs on, so it has no page)' : '';
    throw new Problem('prog', `prog=${prog}: expected mazewalk or patterngen${copybench}.`);
  }

  // The page's parameters, each taken once: a second one would leave it
  // unclear which of the two the link meant.
  const kParameters = ['prog', 'options', 'keys', 'fps', 'seed', 'map', 'edit', 'touch', 'movie', 'stats'];
  function once(params) {
    for (const name of kParameters) {
      const values = params.getAll(name);
      if (values.length < 2) continue;
      const given = values.map((v) => `${name}=${shorten(v)}`).join(', ');
      throw new Problem(name, `${given}: ?${name}= is given ${values.length} times; the address takes it once.`);
    }
  }

  // The switches, 1 or 0 (or not given), and what each of the two means.
  const kSwitches = {
    touch: ['the on-screen keys on any screen', 'none, also on a touch screen'],
    movie: ['the run as an animated GIF, offered when it ends', 'none'],
    stats: ['the timings', 'none'],
  };
  function switches(params) {
    for (const [name, [on, off]] of Object.entries(kSwitches)) {
      const text = params.get(name);
      if (text === null || text === '0' || text === '1') continue;
      throw new Problem(name, `${name}=${shorten(text)}: expected 1 (${on}) or 0 (${off}).`);
    }
  }

  // patterngen's argument: its option bits, 0 to 15 ('' when not given).
  function options(params) {
    const text = params.get('options');
    if (text === null || text === '') return '';
    if (/^\d{1,2}$/.test(text) && Number(text) <= 15) return String(Number(text));
    throw new Problem('options', `options=${text}: expected patterngen's option bits, a whole number ` +
                      'from 0 to 15 (1 wrap, 2 ramp, 4 double period, 8 amplify, added up).');
  }

  // Where ?keys= came from, for the program's messages: {text, from}, with
  // `from` the script's address, or null for a script in the address.  A
  // compressed script is inflated with a bound (web/share.js); a script's
  // address must be a path on the page's own site, which alone is asked
  // (also through redirects): an address with a scheme or a host, another
  // site's (an intranet's) or even this one's written out whole, is refused
  // unasked, so that a link cannot make a visitor's browser call elsewhere.
  async function keyScript(params, decode, isCompressed, limit) {
    const keys = params.get('keys');
    if (!keys) return null;
    if (/^\s*(\d|#)/.test(keys)) return { text: keys.replace(/;/g, '\n') + '\n', from: null };
    if (isCompressed(keys)) {
      let text;
      try {
        text = await decode(keys);
      } catch (e) {
        if (e.limit)
          throw new Problem('keys', `keys=${shorten(keys)}: a compressed key script longer than ` +
                            `${Math.round(e.limit / 1048576)} MB once inflated (a walk that long is shared by its ` +
                            'recording, not by a link).');
        throw new Problem('keys', `keys=${shorten(keys)}: not a compressed key script (the link ` +
                          'may have been cut short).');
      }
      return { text: text.replace(/;/g, '\n') + '\n', from: null };
    }
    let url;
    try {
      url = new URL(keys, location.href);
    } catch (e) {
      throw new Problem('keys', `keys=${keys}: neither a key script nor an address.\n${kScriptForm}\n${kKeysTake}`);
    }
    if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(keys.trim()) || url.origin !== location.origin) {
      const where = url.origin === 'null' ? url.protocol : url.origin;
      throw new Problem('keys', `keys=${keys}: a key script is fetched only from this page's own site, by a ` +
                        `path (such as walks/hall.keys), and this names ${where}; it was not asked.\n${kKeysTake}`);
    }
    let response;
    try {
      response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin' });
    } catch (e) {
      throw new Problem('keys', `keys=${keys}: the key script at ${url.href} cannot be fetched ` +
                        '(no answer, or it is sent on to another site).');
    }
    if (!response.ok) {
      const why = `${response.status} ${response.statusText}`.trim();
      throw new Problem('keys', `keys=${keys}: no key script at ${url.href} (${why}).\n${kScriptForm}\n${kKeysTake}`);
    }
    // Read piece by piece and refused past the native program's bound on a
    // script from a pipe.
    const body = await window.mazewalkShare.readBounded(response.body.getReader(), limit);
    if (body === null)
      throw new Problem('keys', `keys=${keys}: the key script at ${url.href} is longer than ` +
                        `${Math.round(limit / 1048576)} MB.`);
    return { text: new TextDecoder().decode(body), from: keys };
  }

  function shorten(text) {
    return text.length > 40 ? text.slice(0, 37) + '…' : text;
  }

  // The program's message about a setting the page passed on, in the
  // address's words; null for any other line.
  function fromProgram(line, script) {
    // "mazewalk: MAZEWALK_FPS=abc: expected ...", the program's name first.
    let m = /^(?:[a-z]+: )?MAZEWALK_FPS=(.*?): (.*)$/.exec(line);
    if (m) return new Problem('fps', `fps=${m[1]}: ${m[2]} (0 unpaced).`);
    m = /^(?:[a-z]+: )?MAZEWALK_KEYS=[^:]*: (line \d+): (.*)$/.exec(line);
    if (m) {
      const shown = script && script.from !== null ? `keys=${script.from}` : 'keys';
      const number = Number(/\d+/.exec(m[1])[0]);
      const text = script ? script.text.split('\n')[number - 1] : undefined;
      const quoted = text !== undefined ? ` "${shorten(text)}"` : '';
      return new Problem('keys', `${shown}: ${m[1]}${quoted}: ${m[2]}.\n${kScriptForm}`);
    }
    return null;
  }

  // The first of the program's lines that is about a setting from the
  // address, as a Problem; null when there is none.
  function inOutput(lines, script) {
    for (const line of lines) {
      const problem = fromProgram(line, script);
      if (problem) return problem;
    }
    return null;
  }

  // The program and its options, the seed (web/seed.js), the world and the
  // editor (web/world_link.js) and the switches checked too, and none given
  // twice; throws the Problem of the first bad one.
  function check(params) {
    once(params);
    const prog = program(params);
    const opts = options(params);
    try {
      window.mazeSeed.parse(params);
    } catch (e) {
      throw new Problem('seed', e.message + '.');
    }
    window.mazewalkWorldLink.check(params);
    switches(params);
    return { prog, options: opts };
  }

  // The problem shown where the report would be.
  function show(problem) {
    const shown = document.getElementById('problem');
    shown.textContent = problem.message;
    shown.hidden = false;
  }

  return { Problem, check, keyScript, inOutput, show };
})();
