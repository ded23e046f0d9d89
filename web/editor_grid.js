// The world editor's grid: the 64x64 map drawn on a canvas, each wall cell
// as its wall picture, open floor in the floor's colour, the start cell
// (1, 1) marked with the way the walk starts (+x, to the right); painted
// by a click or a drag (mouse, pen or finger: pointer events, the cells
// between two moves filled in), or from the keyboard (the arrows move the
// cursor, Space or Enter paints it, Shift with an arrow paints as it
// moves); zoomed by whole factors inside a box that scrolls, where the
// "Move" tool lets a finger scroll instead of paint; and each broken rule
// shown in words at its cell, over the grid.
//
// It knows nothing of the rules or of the world's files: web/editor.js
// hands it the cells, the pictures and the problems, and hears of each
// stroke.
'use strict';

window.mazewalkEditorGrid = (function () {
  const kSide = 64;
  const kStart = { column: 1, row: 1 };
  const kMinCell = 4;          // CSS pixels: the smallest cell drawn
  const kMaxCellPx = 32;       // device pixels: the largest cell drawn

  // `box`: the element the grid fits in (its size chooses the cell's);
  // `scroller`: the scrolling box inside it that holds `canvas` and
  // `marks`.  `look`: {pictures: [null, canvas of wall 1, …], floor: css
  // colour}.  `hooks`: chosen() the value to paint, strokeStarted(),
  // painted(), strokeEnded(), cursorMoved(column, row).
  function create({ box, scroller, canvas, marks, look, cells, hooks }) {
    const ctx = canvas.getContext('2d');
    canvas.style.touchAction = 'none';
    let zoom = 1;
    let cellCss = kMinCell;    // a cell's size in CSS pixels
    let cellPx = kMinCell;     // and in device pixels, a whole number
    let tool = 'paint';
    const cursor = { column: 1, row: 1, shown: false };
    let problems = [];

    // ---- drawing ------------------------------------------------------------

    function drawCell(c, r) {
      const x = c * cellPx, y = r * cellPx;
      const v = cells[r * kSide + c];
      if (v === 0) {
        ctx.fillStyle = look.floor;
        ctx.fillRect(x, y, cellPx, cellPx);
      } else if (v <= 16 && look.pictures[v]) {
        ctx.imageSmoothingEnabled = cellPx < 64;
        ctx.drawImage(look.pictures[v], 0, 0, 64, 64, x, y, cellPx, cellPx);
      } else {
        // A value no wall picture has (above 16): a cross on black.
        ctx.fillStyle = '#000';
        ctx.fillRect(x, y, cellPx, cellPx);
        ctx.strokeStyle = '#f0f';
        ctx.lineWidth = Math.max(1, cellPx / 8);
        ctx.beginPath();
        ctx.moveTo(x, y); ctx.lineTo(x + cellPx, y + cellPx);
        ctx.moveTo(x + cellPx, y); ctx.lineTo(x, y + cellPx);
        ctx.stroke();
      }
      if (cellPx >= 10) {
        ctx.strokeStyle = 'rgba(0, 0, 0, 0.35)';
        ctx.lineWidth = 1;
        ctx.strokeRect(x + 0.5, y + 0.5, cellPx - 1, cellPx - 1);
      }
      if (c === kStart.column && r === kStart.row) drawStart(x, y);
      if (cursor.shown && c === cursor.column && r === cursor.row) drawCursor(x, y);
    }

    // The start: a yellow arrow pointing the way the walk begins (+x).
    function drawStart(x, y) {
      const m = cellPx * 0.15;
      ctx.fillStyle = '#fd3';
      ctx.strokeStyle = '#000';
      ctx.lineWidth = Math.max(1, cellPx / 16);
      ctx.beginPath();
      ctx.moveTo(x + m, y + m);
      ctx.lineTo(x + cellPx - m, y + cellPx / 2);
      ctx.lineTo(x + m, y + cellPx - m);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
    }

    function drawCursor(x, y) {
      const w = Math.max(2, Math.round(cellPx / 6));
      ctx.strokeStyle = '#fff';
      ctx.lineWidth = w;
      ctx.strokeRect(x + w / 2, y + w / 2, cellPx - w, cellPx - w);
    }

    function drawAll() {
      for (let r = 0; r < kSide; ++r)
        for (let c = 0; c < kSide; ++c) drawCell(c, r);
    }

    // The cell's size from the box's: the largest whole number of device
    // pixels that puts 64 cells in its width and height (at least
    // kMinCell CSS pixels), times the zoom.
    function fit() {
      const dpr = window.devicePixelRatio || 1;
      const room = Math.min(box.clientWidth, box.clientHeight || box.clientWidth);
      const base = Math.max(Math.ceil(kMinCell * dpr), Math.floor(room * dpr / kSide));
      cellCss = base * zoom / dpr;
      // Zoomed far, the canvas keeps to kMaxCellPx a cell (half a wall
      // picture's own pixels) and is shown larger: a phone's memory holds it.
      cellPx = Math.min(base * zoom, kMaxCellPx);
      canvas.width = canvas.height = cellPx * kSide;
      canvas.style.width = canvas.style.height = `${cellCss * kSide}px`;
      drawAll();
      placeMarks();
    }
    new ResizeObserver(fit).observe(box);

    // ---- the problems at their cells ----------------------------------------

    function placeMarks() {
      marks.textContent = '';
      const size = cellCss * kSide;
      for (const p of problems) {
        if (p.column < 0) continue;
        const mark = document.createElement('div');
        mark.className = 'mark';
        Object.assign(mark.style, {
          left: `${p.column * cellCss}px`, top: `${p.row * cellCss}px`,
          width: `${cellCss}px`, height: `${cellCss}px`,
        });
        mark.dataset.column = String(p.column);
        mark.dataset.row = String(p.row);
        const note = document.createElement('div');
        note.className = 'note';
        note.textContent = p.text;
        note.dataset.column = String(p.column);
        note.dataset.row = String(p.row);
        // Beside the cell, on the side with more room, and within the grid.
        const right = p.column < kSide / 2;
        note.style.top = `${Math.min(Math.max(0, (p.row - 0.5) * cellCss), size - 2.5 * 16)}px`;
        if (right) note.style.left = `${(p.column + 1) * cellCss + 4}px`;
        else note.style.right = `${size - p.column * cellCss + 4}px`;
        note.style.maxWidth = `${Math.max(120, (right ? kSide - p.column - 1 : p.column) * cellCss - 8)}px`;
        marks.append(mark, note);
      }
    }

    // ---- painting ----------------------------------------------------------

    function cellAt(e) {
      const rect = canvas.getBoundingClientRect();
      const c = Math.floor((e.clientX - rect.left) / rect.width * kSide);
      const r = Math.floor((e.clientY - rect.top) / rect.height * kSide);
      return { c: Math.min(kSide - 1, Math.max(0, c)), r: Math.min(kSide - 1, Math.max(0, r)) };
    }

    function paint(c, r) {
      const v = hooks.chosen();
      if (cells[r * kSide + c] === v) return false;
      cells[r * kSide + c] = v;
      drawCell(c, r);
      return true;
    }

    // Every cell on the line from (c0, r0) to (c1, r1), so that a fast drag
    // leaves no gaps.
    function paintLine(c0, r0, c1, r1) {
      let changed = false;
      const steps = Math.max(Math.abs(c1 - c0), Math.abs(r1 - r0));
      for (let i = 0; i <= steps; ++i) {
        const t = steps === 0 ? 0 : i / steps;
        changed = paint(Math.round(c0 + (c1 - c0) * t), Math.round(r0 + (r1 - r0) * t)) || changed;
      }
      return changed;
    }

    let stroke = null;         // {pointer, c, r} while a pointer paints
    canvas.addEventListener('pointerdown', (e) => {
      if (tool !== 'paint' || stroke || e.button > 0) return;
      e.preventDefault();
      canvas.focus({ preventScroll: true });
      canvas.setPointerCapture(e.pointerId);
      const { c, r } = cellAt(e);
      stroke = { pointer: e.pointerId, c, r };
      hooks.strokeStarted();
      if (paint(c, r)) hooks.painted();
    });
    canvas.addEventListener('pointermove', (e) => {
      if (!stroke || e.pointerId !== stroke.pointer) return;
      const { c, r } = cellAt(e);
      if (c === stroke.c && r === stroke.r) return;
      if (paintLine(stroke.c, stroke.r, c, r)) hooks.painted();
      stroke.c = c;
      stroke.r = r;
    });
    const end = (e) => {
      if (!stroke || e.pointerId !== stroke.pointer) return;
      stroke = null;
      hooks.strokeEnded();
    };
    canvas.addEventListener('pointerup', end);
    canvas.addEventListener('pointercancel', end);
    canvas.addEventListener('lostpointercapture', end);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());

    // ---- the keyboard ---------------------------------------------------------

    const kMoves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    function moveCursor(c, r) {
      const before = { c: cursor.column, r: cursor.row };
      cursor.column = Math.min(kSide - 1, Math.max(0, c));
      cursor.row = Math.min(kSide - 1, Math.max(0, r));
      cursor.shown = true;
      drawCell(before.c, before.r);
      drawCell(cursor.column, cursor.row);
      // Kept in sight when the grid is larger than its box.
      const x = cursor.column * cellCss, y = cursor.row * cellCss;
      if (x < scroller.scrollLeft) scroller.scrollLeft = x;
      if (x + cellCss > scroller.scrollLeft + scroller.clientWidth) scroller.scrollLeft = x + cellCss - scroller.clientWidth;
      if (y < scroller.scrollTop) scroller.scrollTop = y;
      if (y + cellCss > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = y + cellCss - scroller.clientHeight;
      hooks.cursorMoved(cursor.column, cursor.row);
    }
    function paintCursor() {
      hooks.strokeStarted();
      if (paint(cursor.column, cursor.row)) hooks.painted();
      drawCell(cursor.column, cursor.row);
      hooks.strokeEnded();
      hooks.cursorMoved(cursor.column, cursor.row);
    }
    canvas.addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      const move = kMoves[e.key];
      if (move) {
        e.preventDefault();
        if (!cursor.shown) moveCursor(cursor.column, cursor.row);
        else moveCursor(cursor.column + move[0], cursor.row + move[1]);
        if (e.shiftKey) paintCursor();
      } else if (e.key === ' ' || e.key === 'Enter') {
        e.preventDefault();
        if (!cursor.shown) moveCursor(cursor.column, cursor.row);
        paintCursor();
      }
    });
    canvas.addEventListener('focus', () => { if (!cursor.shown) moveCursor(cursor.column, cursor.row); });

    return {
      // The cells changed from outside (undo): all drawn again.
      redraw: drawAll,
      showProblems(list) {
        if (JSON.stringify(list) === JSON.stringify(problems)) return;   // the marks stand
        problems = list;
        placeMarks();
      },
      setZoom(z) {
        zoom = z;
        fit();
      },
      zoom: () => zoom,
      setTool(t) {
        tool = t;
        canvas.style.touchAction = t === 'paint' ? 'none' : 'pan-x pan-y';
        canvas.classList.toggle('moving', t !== 'paint');
      },
      goTo(c, r) {
        moveCursor(c, r);
        canvas.focus({ preventScroll: true });
      },
      // Where a cell is on the screen (CSS pixels of the viewport), for the
      // tests that click it.
      cellBox(c, r) {
        const rect = canvas.getBoundingClientRect();
        const k = rect.width / kSide;
        return { x: rect.left + c * k, y: rect.top + r * k, size: k };
      },
    };
  }

  return { create };
})();
