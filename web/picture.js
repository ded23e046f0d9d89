// The program's picture on the page's canvas: the screen (RGBA rows in the
// program's memory, web/page.js hands them on) kept in one ImageData at one
// pixel per pixel, and shown scaled to the stage in device pixels.  The
// stage's size comes from its ResizeObserver, which hears every change of
// it (the window, full screen, the on-screen keys, the report below the
// picture); a change of devicePixelRatio, which changes no size, is watched
// apart.
'use strict';

window.mazewalkPicture = (function () {
  // `drawn()` is told each time a picture has been drawn at the stage's size.
  function show(canvas, stage, drawn) {
    // The screen one pixel per pixel; the canvas shows it scaled.
    const source = document.createElement('canvas');
    const sourceCtx = source.getContext('2d');
    const enlarged = document.createElement('canvas');
    let image = null;         // the program's picture (see present)
    let shownMode = 0x13;

    // Mode 13h fills a 4:3 picture (320x240 logical pixels), the 640x480
    // mode has square pixels.  The picture is drawn in device pixels: on a
    // phone either way up (a room under 640x480 CSS pixels) it fills the
    // room; on a larger screen it takes the largest whole factor of the
    // logical size that fits, every pixel the same size (or fills the room
    // when not even one fits).
    //
    // The stage's size is the one its ResizeObserver gave, after a layout
    // the browser does anyway: asking for it here would force one more,
    // which on a first visit costs as much as the program's start.
    let room = null;          // the stage's CSS size, once laid out
    function place() {
      // A stage not shown (the world editor in its place) has no room.
      if (room === null || room.width === 0 || room.height === 0) return;
      const dpr = window.devicePixelRatio || 1;
      const ow = Math.max(1, Math.floor(room.width * dpr));
      const oh = Math.max(1, Math.floor(room.height * dpr));
      const lw = shownMode === 0x13 ? 320 : source.width || 640;
      const lh = shownMode === 0x13 ? 240 : source.height || 480;
      const k = Math.floor(Math.min(ow / lw, oh / lh));
      const phone = room.width < 640 || room.height < 480;
      let w, h;
      if (k >= 1 && !phone) {
        w = lw * k; h = lh * k;
      } else if (ow * lh <= oh * lw) {
        w = ow; h = Math.floor(ow * lh / lw);
      } else {
        h = oh; w = Math.floor(oh * lw / lh);
      }
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      canvas.style.width = (w / dpr) + 'px';
      canvas.style.height = (h / dpr) + 'px';
      draw();
    }

    // Where the factor leaves rows of uneven height (200 rows on 240
    // logical ones), the screen is enlarged by whole factors first and then
    // smoothed down, so that no row looks thicker than its neighbours:
    // bilinear, which for a step down of less than half looks as the finer
    // filters do and costs the browser a third of the finest's time a frame.
    // Rows [top, bottom) changed (all when not given): whole factors redraw
    // only those.
    function draw(top = 0, bottom = source.height) {
      // Before the stage has been laid out the canvas has no size of its
      // own yet: the stage's first size draws the picture (place).
      if (room === null) return;
      drawRows(top, bottom);
      if (source.width) drawn();
    }
    function drawRows(top, bottom) {
      const ctx = canvas.getContext('2d');
      if (!source.width) {
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        return;
      }
      const sw = source.width, sh = source.height, w = canvas.width, h = canvas.height;
      const rows = bottom - top;
      if (w % sw === 0 && h % sh === 0) {
        const k = h / sh;
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(source, 0, top, sw, rows, 0, top * k, w, rows * k);
        return;
      }
      const ew = sw * Math.ceil(w / sw), eh = sh * Math.ceil(h / sh);
      const ectx = enlarged.getContext('2d');
      if (enlarged.width !== ew || enlarged.height !== eh) {
        enlarged.width = ew;
        enlarged.height = eh;
        top = 0;
        bottom = sh;
      }
      const k = eh / sh;
      ectx.imageSmoothingEnabled = false;
      ectx.drawImage(source, 0, top, sw, bottom - top, 0, top * k, ew, (bottom - top) * k);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';
      ctx.drawImage(enlarged, 0, 0, w, h);
    }

    new ResizeObserver((entries) => {
      const { width, height } = entries[entries.length - 1].contentRect;
      room = { width, height };
      place();
    }).observe(stage);
    (function watchDpr() {
      matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener('change', () => { place(); watchDpr(); }, { once: true });
    })();

    return {
      // The picture is a view of the program's memory, kept in one
      // ImageData while that memory stays where it is; rows [top, bottom)
      // changed since the last one.
      present(rgba, width, height, mode, top, bottom) {
        if (!rgba) return;   // text mode: the last picture stays
        if (source.width !== width || source.height !== height) {
          source.width = width;
          source.height = height;
        }
        if (!image || image.data.buffer !== rgba.buffer || image.data.byteOffset !== rgba.byteOffset ||
            image.width !== width || image.height !== height)
          image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
        sourceCtx.putImageData(image, 0, 0, 0, top, width, bottom - top);
        if (mode !== shownMode || canvas.width === 0) {
          shownMode = mode;
          place();
        } else {
          draw(top, bottom);
        }
      },
    };
  }

  return { show };
})();
