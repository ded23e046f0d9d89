// The world editor (?edit=1, or "Edit this world"): the map of the world
// the address names (its ?map=, its ?seed='s maze, else the default maze)
// on a grid (web/editor_grid.js), a palette of open floor and the sixteen
// wall pictures drawn from the world's own files (bitmaps.def, its palette
// and pictures, read from the program's data and decoded by the viewer's
// run-length code), and the data tool's map rules checked at every stroke
// by the tool's own code (web/world_link.js), each broken rule shown at its
// cell and listed.  "Walk it" starts mazewalk in the world at once, "Share
// this world" makes its ?map= link, "Download world.map" saves the file
// the data tool would write.  A world that breaks a rule is neither walked
// nor shared: its link would be refused.
//
// The address follows the work (?edit=1&map=…, replaced, not a new history
// entry), so that reloading the page keeps it.
'use strict';

window.mazewalkEditor = (function () {
  const kSide = 64;
  const kFloorIndex = 8;      // the viewer's floor colour in the palette
  const kKeys = '0123456789abcdefg';   // the key that chooses value v
  const kUndoDepth = 100;

  function dac(v) { return Math.floor(((v & 63) * 255 + 31) / 63); }

  // The world's own files from the program's data: the module made without
  // running the program.  {map: bytes, names: [18], palette: bytes}.
  async function worldFiles(loadProgram) {
    const program = await loadProgram('mazewalk');
    const module = await program.factory({
      ...program.hooks, noInitialRun: true, page: {}, print() {}, printErr() {},
      onAbort: () => {},
    });
    const read = (name) => module.FS.readFile('/' + name);
    const names = new TextDecoder('latin1').decode(read('bitmaps.def')).split(/\s+/).filter((n) => n !== '');
    const files = { map: read('world.map'), names, palette: read(names[0] + '.pal'), walls: [] };
    for (let v = 1; v <= 16; ++v) files.walls[v] = read(names[v + 1] + '.pcx');
    return files;
  }

  // A wall picture as a 64x64 canvas in the palette's colours.
  function pictureCanvas(gen, file, palette) {
    const at = gen._mazegen_input(file.length);
    gen.HEAPU8.set(file, at);
    const pixels = gen._mazegen_decode_picture(file.length, 64, 64);
    if (!pixels) return null;
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 64;
    const image = new ImageData(64, 64);
    for (let i = 0; i < 4096; ++i) {
      const index = gen.HEAPU8[pixels + i];
      image.data[i * 4] = dac(palette[index * 3]);
      image.data[i * 4 + 1] = dac(palette[index * 3 + 1]);
      image.data[i * 4 + 2] = dac(palette[index * 3 + 2]);
      image.data[i * 4 + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
    return canvas;
  }

  // `params`: the page's address; `loadProgram(prog)`: web/loader.js's;
  // `walk(mapValue)`: starts mazewalk in the world of that ?map= value;
  // `saveBytes(bytes, name, type)`: a download.  Rejects with the address's
  // Problem when its ?map= is no world.
  async function open({ params, loadProgram, walk, saveBytes }) {
    const link = window.mazewalkWorldLink;
    const [gen, files] = await Promise.all([window.mazeSeed.generator(), worldFiles(loadProgram)]);
    let bytes;
    if (params.has('map')) bytes = await link.mapOf(params.get('map'), false);
    else if (params.has('seed')) bytes = new TextEncoder().encode(await window.mazeSeed.worldFor(params, 'mazewalk'));
    else bytes = files.map;
    const cells = link.readWith(gen, bytes).cells;

    const floor = `rgb(${dac(files.palette[kFloorIndex * 3])}, ${dac(files.palette[kFloorIndex * 3 + 1])}, ` +
                  `${dac(files.palette[kFloorIndex * 3 + 2])})`;
    const pictures = [null];
    for (let v = 1; v <= 16; ++v) pictures[v] = pictureCanvas(gen, files.walls[v], files.palette);

    const state = { cells, chosen: 1, problems: [], text: '' };
    window.webEditor = state;
    const $ = (id) => document.getElementById(id);

    // ---- the palette --------------------------------------------------------

    const swatches = [];
    const palette = $('editorPalette');
    palette.textContent = '';
    for (let v = 0; v <= 16; ++v) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'swatch';
      button.dataset.value = String(v);
      const name = v === 0 ? 'open floor' : files.names[v + 1];
      button.title = `${v === 0 ? 'Open floor' : `Wall ${v}, ${name}`} (key ${kKeys[v]})`;
      const look = document.createElement('canvas');
      look.width = look.height = 64;
      const g = look.getContext('2d');
      if (v === 0) {
        g.fillStyle = floor;
        g.fillRect(0, 0, 64, 64);
      } else if (pictures[v]) {
        g.drawImage(pictures[v], 0, 0);
      }
      const number = document.createElement('b');
      number.textContent = String(v);
      const label = document.createElement('span');
      label.textContent = v === 0 ? 'floor' : name;
      button.append(look, number, label);
      button.addEventListener('click', () => choose(v));
      palette.append(button);
      swatches.push(button);
    }
    function choose(v) {
      state.chosen = v;
      swatches.forEach((b, i) => b.setAttribute('aria-pressed', String(i === v)));
    }
    choose(state.chosen);

    // ---- the grid, the rules ------------------------------------------------

    const undo = [];
    let strokeStart = null;
    let checkDue = 0;          // the frame a check waits for while a stroke paints
    const grid = window.mazewalkEditorGrid.create({
      box: $('editorGridBox'), scroller: $('editorScroll'), canvas: $('editorGrid'), marks: $('editorMarks'),
      look: { pictures, floor }, cells,
      hooks: {
        chosen: () => state.chosen,
        strokeStarted() { strokeStart = cells.slice(); },
        painted() {
          if (checkDue) return;
          checkDue = requestAnimationFrame(() => { checkDue = 0; check(); });
        },
        strokeEnded() {
          if (checkDue) cancelAnimationFrame(checkDue);
          checkDue = 0;
          if (strokeStart && strokeStart.some((v, i) => v !== cells[i])) {
            undo.push(strokeStart);
            if (undo.length > kUndoDepth) undo.shift();
            $('editorUndo').disabled = false;
            check();
            follow();
          }
          strokeStart = null;
        },
        cursorMoved(c, r) {
          $('editorCursor').textContent = `cell (${c}, ${r}): ${cells[r * kSide + c] === 0 ? 'open floor'
            : `wall ${cells[r * kSide + c]}`}`;
        },
      },
    });

    function check() {
      state.text = link.formatWith(gen, cells);
      state.problems = link.readWith(gen, new TextEncoder().encode(state.text)).problems;
      grid.showProblems(state.problems);
      const rules = $('editorRules');
      rules.textContent = '';
      const summary = document.createElement('p');
      const list = document.createElement('ul');
      const broken = state.problems.length;
      summary.textContent = broken === 0
        ? 'The map keeps every rule of the data tool: walk it, or share it.'
        : `${broken} rule${broken === 1 ? '' : 's'} broken: walking and sharing wait until ${broken === 1 ? 'it is' : 'they are'} mended.`;
      for (const p of state.problems) {
        const item = document.createElement('li');
        if (p.column >= 0) {
          const go = document.createElement('button');
          go.type = 'button';
          go.className = 'goTo';
          go.textContent = p.text;
          go.title = `Go to cell (${p.column}, ${p.row})`;
          go.addEventListener('click', () => grid.goTo(p.column, p.row));
          item.append(go);
        } else {
          item.textContent = p.text;
        }
        list.append(item);
      }
      rules.append(summary, list);
      // A picture that faces no open cell, marked on its swatch.
      const unseen = new Set();
      for (const p of state.problems) {
        const m = /^wall pictures? ([\d, and]+) faces? no open cell$/.exec(p.text);
        if (m) for (const n of m[1].match(/\d+/g)) unseen.add(Number(n));
      }
      swatches.forEach((b, v) => b.classList.toggle('unseen', unseen.has(v)));
      for (const id of ['editorWalk', 'editorShare']) {
        $(id).disabled = broken > 0;
        $(id).title = broken > 0 ? 'First mend the broken rules listed above' : '';
      }
      rules.classList.toggle('broken', broken > 0);
    }

    // The address follows the work: reloading keeps it.
    let following = Promise.resolve();
    function follow() {
      following = following.then(async () => {
        const value = await link.encode(new TextEncoder().encode(state.text));
        const kept = new URLSearchParams(params);
        kept.delete('seed');
        kept.set('edit', '1');
        kept.set('map', value);
        history.replaceState(null, '', '?' + kept.toString().replace(/%3A/gi, ':'));
      });
    }

    // ---- the buttons and keys -------------------------------------------------

    $('editorUndo').disabled = true;
    $('editorUndo').onclick = () => {
      const before = undo.pop();
      if (!before) return;
      cells.set(before);
      grid.redraw();
      check();
      follow();
      $('editorUndo').disabled = undo.length === 0;
    };
    const kZooms = [1, 2, 4, 8];
    const zoomBy = (step) => {
      const at = Math.min(kZooms.length - 1, Math.max(0, kZooms.indexOf(grid.zoom()) + step));
      grid.setZoom(kZooms[at]);
      $('editorZoom').textContent = `${kZooms[at]}×`;
      $('editorZoomOut').disabled = at === 0;
      $('editorZoomIn').disabled = at === kZooms.length - 1;
    };
    $('editorZoomIn').onclick = () => zoomBy(1);
    $('editorZoomOut').onclick = () => zoomBy(-1);
    zoomBy(0);
    const move = $('editorMove');
    move.onclick = () => {
      const on = move.getAttribute('aria-pressed') !== 'true';
      move.setAttribute('aria-pressed', String(on));
      grid.setTool(on ? 'move' : 'paint');
    };
    grid.setTool('paint');

    const mapValue = () => link.encode(new TextEncoder().encode(state.text));
    $('editorWalk').onclick = async () => walk(await mapValue());
    $('editorDownload').onclick = () => saveBytes(new TextEncoder().encode(state.text), 'world.map', 'text/plain');
    $('editorShare').onclick = async () => {
      const url = `${location.origin}${location.pathname}?map=${await mapValue()}`;
      state.link = url;
      $('editorLink').value = url;
      $('editorLinkField').hidden = false;
      const note = $('editorNote');
      try {
        await navigator.clipboard.writeText(url);
        note.textContent = `The link (${url.length} characters) is on the clipboard: it opens this world for anyone.`;
      } catch (e) {
        note.textContent = 'The link is above (the clipboard was refused): it opens this world for anyone.';
        $('editorLink').select();
      }
    };

    // The palette's keys, anywhere in the editor but in a text field.
    $('editor').addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey || e.target instanceof HTMLInputElement) return;
      const v = kKeys.indexOf(e.key.toLowerCase());
      if (e.key.length === 1 && v >= 0) {
        e.preventDefault();
        choose(v);
      } else if (e.key === 'u' || e.key === 'U') {
        e.preventDefault();
        $('editorUndo').click();
      }
    });

    document.body.classList.add('editing');
    $('editor').hidden = false;
    // A phone held across: the grid and its tools fill the screen.
    if (matchMedia('(orientation: landscape) and (max-height: 500px)').matches)
      $('editor').scrollIntoView({ block: 'start' });
    check();
    return state;
  }

  return { open };
})();
