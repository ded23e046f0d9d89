// The page around the programs: starts mazewalk or patterngen as a
// WebAssembly module, shows its screen on the canvas, keeps the page's key
// events until the program's display takes them at a frame boundary, and
// offers what a run leaves (report, last screen, recording, eggcartn.pcx,
// a link that replays the walk); or, with ?edit=1, opens the world editor
// (web/editor.js), whose "Walk it" starts mazewalk in its world here.  The address's settings are checked here
// or, where the program checks them, its message is put in the address's
// words; each names its parameter, and "Start again" goes on without it.
//
// Which bytes a key sends is the program's side (platform/display/web/web_keys.cpp): the
// page only passes KeyboardEvent.code on, and learns from the program which
// names are keys, so that it keeps exactly those from the browser.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const ended = document.getElementById('ended');
  const statusLine = document.getElementById('status');
  const output = document.getElementById('output');
  const statsLine = document.getElementById('stats');

  // What tests and curious users can read: the state of the current run.
  const run = {
    prog: '', state: 'idle', status: null, output: [],
    boundaries: 0, frames: 0, workMs: 0, presents: 0, presentMs: 0,
    firstFrameMs: null, module: null,
    readFile(path) {
      const data = this.module.FS.readFile(path);
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };
  window.webRun = run;

  // ---- the picture (web/picture.js) -------------------------------------

  // Its first frame counts once it is drawn at the stage's size.
  const picture = window.mazewalkPicture.show(canvas, stage, () => {
    if (run.firstFrameMs === null) run.firstFrameMs = performance.now();
  });

  // ---- keys ----------------------------------------------------------------

  let keyNames = new Set();
  let events = [];          // {code, released}, taken at frame boundaries
  const held = new Set();
  let requests = 0;

  function press(code) {
    if (run.state !== 'running') return;
    held.add(code);
    events.push({ code, released: false });
  }
  function release(code) {
    if (!held.delete(code)) return;
    events.push({ code, released: true });
  }
  function releaseAll() {
    for (const code of [...held]) release(code);
  }

  // Keys the browser keeps: its shortcuts (with Ctrl, Alt or Meta), the
  // function keys, and Tab (to leave the canvas).
  function browserKeeps(e) {
    return e.ctrlKey || e.altKey || e.metaKey || /^F\d+$/.test(e.code) || e.code === 'Tab';
  }

  // The page's own key: F (without Ctrl, Alt or Meta) toggles full screen,
  // and is kept from the programs.
  function pageKey(e) {
    return e.code === 'KeyF' && !e.ctrlKey && !e.altKey && !e.metaKey;
  }

  canvas.addEventListener('keydown', (e) => {
    if (pageKey(e) || !keyNames.has(e.code)) return;
    if (!browserKeeps(e)) e.preventDefault();
    press(e.code);          // a repeat is sent again as a press, as typematic
  });
  canvas.addEventListener('keyup', (e) => {
    if (pageKey(e) || !keyNames.has(e.code)) return;
    if (!browserKeeps(e)) e.preventDefault();
    release(e.code);
  });
  // A key held while the page loses focus would never see its release.
  canvas.addEventListener('blur', releaseAll);
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseAll(); });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // On-screen keys (web/touch_keys.js) and gamepads (web/gamepad.js): the
  // same key names as the keyboard's.
  window.mazewalkTouchKeys.setUp(press, release, params.get('touch'));
  window.mazewalkGamepads.watch(press, release);

  // ---- full screen ---------------------------------------------------------

  window.mazewalkFullScreen.setUp(document.getElementById('app'), pageKey, () => {
    if (run.state === 'running') canvas.focus();
  }, say);

  // ---- downloads -----------------------------------------------------------

  function saveBytes(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function downloadLink(bytes, name, type, text) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type }));
    a.download = name;
    a.textContent = text;
    return a;
  }

  // ---- a run ---------------------------------------------------------------

  function say(text) { statusLine.textContent = text; }

  // While a program runs: how to give it the keys, only while the picture
  // has not got them (a touch screen has its keys on the screen).
  function sayRunning() {
    if (run.state !== 'running') return;
    const keyless = document.activeElement !== canvas && !matchMedia('(pointer: coarse)').matches;
    say(keyless ? `${run.prog} running: click the picture for the keys` : `${run.prog} running`);
  }
  canvas.addEventListener('focus', sayRunning);
  canvas.addEventListener('blur', sayRunning);

  function print(line, error) {
    run.output.push(line);
    const span = document.createElement('span');
    if (error) span.className = 'err';
    span.textContent = line + '\n';
    output.appendChild(span);
  }

  // Timings, for the curious: only with ?stats=1.
  const showTimings = params.get('stats') === '1';
  statsLine.hidden = !showTimings;
  function showStats() {
    if (!showTimings) return;
    const us = run.frames > 0 ? (run.workMs * 1000 / run.frames).toFixed(0) : '-';
    const presentUs = run.presents > 0 ? (run.presentMs * 1000 / run.presents).toFixed(0) : '-';
    const first = run.firstFrameMs === null ? '-' : run.firstFrameMs.toFixed(0) + ' ms';
    statsLine.textContent = `${run.prog}: ${run.boundaries} frame boundaries; ` +
      `program ${us} µs a frame, showing ${presentUs} µs; first frame at ${first}`;
  }

  // The page's side of the program's display (platform/display/web/web_backend.cpp).
  function pageSide() {
    return {
      keyNames(names) { keyNames = new Set(names.split(' ')); },
      present: picture.present,
      takeKey() { return events.shift(); },
      takeRequests() { const r = requests; requests = 0; return r; },
      download: saveBytes,
      stats(boundaries, frames, workMs, presents, presentMs, wallMs) {
        Object.assign(run, { boundaries, frames, workMs, presents, presentMs, wallMs });
        showStats();
      },
    };
  }

  // The program, its module and its data, fetched at once (web/loader.js).
  function loadProgram(prog) { return mazewalkLoader.program(prog); }

  // ---- a walk to share ----------------------------------------------------

  const share = window.mazewalkShare;
  function offerShare(module) {
    share.offerRecording(module.FS, `/run/${run.prog}.keys`, params, (url) => { run.shareLink = url; });
  }

  // What went wrong with the address: its parameter named, what it takes;
  // "Start again" then starts without it.
  const address = window.mazewalkAddress;
  function showProblem(e) {
    run.problem = { param: e.param, message: e.message };
    address.show(e);
    say(`not started: ?${e.param}= is wrong`);
  }

  function refuse(e) {
    run.state = 'failed';
    showProblem(e);
    document.getElementById('report').hidden = true;
    ended.hidden = false;
    document.body.classList.add('ended');
    document.getElementById('again').focus();
  }

  function finished(module, status, script) {
    run.state = 'ended';
    run.status = status;
    releaseAll();
    events = [];
    document.getElementById('shot').disabled = true;
    document.getElementById('stop').disabled = true;
    const wrong = status === 2 ? address.inOutput(run.output, script) : null;
    const report = document.getElementById('report');
    if (wrong) {
      showProblem(wrong);
      output.textContent = '';
      report.hidden = true;
    } else {
      say(status === 0 ? `${run.prog} ended` : `${run.prog} ended with status ${status}`);
      report.textContent = run.output.join('\n').replace(/^\n+/, '') || `(${run.prog} printed nothing)`;
    }
    const links = ended.querySelector('.downloads');
    links.textContent = '';
    const offer = (path, name, type, text) => {
      try {
        links.appendChild(downloadLink(module.FS.readFile(path), name, type, text));
      } catch (e) { /* not written by this run */ }
    };
    for (const file of runOutputs(run.prog)) offer(file.path, file.name, file.type, file.text);
    if (run.prog === 'patterngen')
      offer('/eggcartn.pcx', 'eggcartn.pcx', 'image/x-pcx', 'eggcartn.pcx');
    if (run.prog === 'mazewalk' && !wrong) offerShare(module);
    ended.hidden = false;
    document.body.classList.add('ended');
    showStats();
    document.getElementById('again').focus();
  }

  // The outputs a run of `prog` writes, each asked of the machine through
  // its setting before the run and offered for download after it.
  function runOutputs(prog) {
    const files = [
      { variable: 'MAZEWALK_SCREENSHOT', ext: 'png', type: 'image/png', text: 'last screen (PNG)' },
      { variable: 'MAZEWALK_RECORD', ext: 'keys', type: 'text/plain', text: 'recording (key script)' },
    ];
    // The clip, asked for with ?movie=1.
    if (params.get('movie') === '1')
      files.push({ variable: 'MAZEWALK_MOVIE', ext: 'gif', type: 'image/gif', text: 'movie (GIF)' });
    return files.map((f) => ({ ...f, path: `/run/${prog}.${f.ext}`, name: `${prog}.${f.ext}` }));
  }

  async function start(prog, options) {
    Object.assign(run, { prog, state: 'starting', status: null, output: [], boundaries: 0,
                         frames: 0, workMs: 0, presents: 0, presentMs: 0, firstFrameMs: null });
    output.textContent = '';
    ended.hidden = true;
    events = [];
    held.clear();
    requests = 0;
    say(`loading ${prog}...`);
    let script, program, world;
    try {
      [script, program, world] = await Promise.all([
        address.keyScript(params, share.decode, share.isCompressed, share.kScriptLimit), loadProgram(prog),
        mazewalkWorldLink.worldFor(params, prog)]);
    } catch (e) {
      if (e instanceof address.Problem) {
        refuse(e);
      } else {
        run.state = 'failed';
        say(String(e.message || e));
      }
      return;
    }
    const fps = params.get('fps');
    const module = {
      ...program.hooks,
      canvas,
      page: pageSide(),
      arguments: prog === 'patterngen' && options !== '' ? [String(options)] : [],
      print: (line) => print(line, false),
      printErr: (line) => print(line, true),
      preRun: [() => {
        module.FS.mkdir('/run');
        for (const file of runOutputs(prog)) module.ENV[file.variable] = file.path;
        if (fps !== null) module.ENV.MAZEWALK_FPS = fps;
        if (script !== null) {
          module.FS.writeFile('/run/keys.txt', script.text);
          module.ENV.MAZEWALK_KEYS = '/run/keys.txt';
        }
      }],
      onRuntimeInitialized() {
        if (world !== null) module.FS.writeFile('/world.map', world);   // ?seed= or ?map=
        run.state = 'running';
        document.getElementById('shot').disabled = false;
        document.getElementById('stop').disabled = false;
        // A phone held across: the picture and its keys fill the screen.
        if (matchMedia('(orientation: landscape) and (max-height: 500px)').matches)
          stage.scrollIntoView({ block: 'start' });
        canvas.focus({ preventScroll: true });
        sayRunning();
      },
      onExit: (status) => finished(module, status, script),
      onAbort: (what) => { print(`${prog} aborted: ${what}`, true); finished(module, 3, script); },
    };
    run.module = module;
    program.factory(module);
  }

  // ---- the controls --------------------------------------------------------

  const form = document.getElementById('choose');
  const bits = [...document.querySelectorAll('#optionBits input')];
  function chosenProgram() { return form.elements.prog.value; }
  function chosenOptions() {
    return String(bits.reduce((sum, b) => sum + (b.checked ? Number(b.value) : 0), 0));
  }
  function updateBits() {
    for (const b of bits) b.disabled = chosenProgram() !== 'patterngen';
  }
  form.addEventListener('change', updateBits);

  // The address names the program and its argument; Run keeps the other
  // settings (keys, fps) and starts afresh.
  function startFromAddress() {
    let prog, options;
    try {
      ({ prog, options } = address.check(params));
    } catch (e) {
      refuse(e);
      return;
    }
    form.elements.prog.value = prog;
    const value = Number(options) || 0;
    for (const b of bits) b.checked = (value & Number(b.value)) !== 0;
    updateBits();
    if (prog === 'mazewalk' && params.get('edit') === '1') edit();
    else start(prog, options);
  }

  // ---- the world editor ----------------------------------------------------

  // "Walk it": mazewalk in the editor's world, its ?map= in the address (a
  // history entry of its own: Back returns to the editor).
  function walkWorld(mapValue) {
    params.set('map', mapValue);
    params.delete('seed');
    params.delete('edit');
    history.pushState(null, '', '?' + params.toString().replace(/%3A/gi, ':'));
    document.body.classList.remove('editing');
    document.getElementById('editor').hidden = true;
    start('mazewalk', '');
  }
  window.addEventListener('popstate', () => location.reload());

  async function edit() {
    run.state = 'loading';
    say('loading the world editor...');
    try {
      await mazewalkEditor.open({ params, loadProgram, walk: walkWorld, saveBytes });
    } catch (e) {
      if (e instanceof address.Problem) {
        refuse(e);
      } else {
        run.state = 'failed';
        say(String(e.message || e));
      }
      return;
    }
    run.state = 'editing';
    say('editing the world: paint the map, then walk it');
  }
  document.getElementById('editWorld').addEventListener('click', () => {
    params.set('edit', '1');
    params.delete('prog');
    params.delete('options');
    location.assign('?' + params.toString().replace(/%3A/gi, ':'));
  });
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    params.set('prog', chosenProgram());
    if (chosenProgram() === 'patterngen') params.set('options', chosenOptions());
    else params.delete('options');
    location.search = params.toString();
  });
  // Start again: the address the page was opened with (not a shared walk's
  // link put there since), less a bad parameter.
  document.getElementById('again').addEventListener('click', () => {
    if (run.problem) params.delete(run.problem.param);
    const query = params.toString();
    location.assign(location.pathname + (query ? '?' + query : ''));
  });
  mazeSeed.button(document.getElementById('newMaze'), params);
  document.getElementById('shot').addEventListener('click', () => { requests |= 1; canvas.focus(); });
  document.getElementById('stop').addEventListener('click', () => { requests |= 2; });

  startFromAddress();
})();
