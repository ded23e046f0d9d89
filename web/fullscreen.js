// Full screen through the Fullscreen API: the "Full screen" button, the
// small button that leaves it, and the page's own key (F without Ctrl, Alt
// or Meta, which the page keeps from the programs).  Where the browser has
// the Keyboard Lock API, Esc stays the program's in full screen (held
// down, it still leaves).
'use strict';

window.mazewalkFullScreen = (function () {
  // `app` goes full screen; `isKey(event)` tells the page's key; `changed(on)`
  // is told of each change, `say(text)` of a refusal.
  function setUp(app, isKey, changed, say) {
    const button = document.getElementById('full');
    const leave = document.getElementById('leaveFull');
    const toggle = () => {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
        return;
      }
      app.requestFullscreen({ navigationUI: 'hide' }).then(() => {
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      }).catch((e) => say(`full screen refused: ${e.message}`));
    };
    if (!document.fullscreenEnabled) return;
    button.hidden = false;
    button.addEventListener('click', toggle);
    leave.addEventListener('click', toggle);
    document.addEventListener('fullscreenchange', () => {
      const on = document.fullscreenElement === app;
      button.setAttribute('aria-pressed', String(on));
      leave.hidden = !on;
      if (!on && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      changed(on);
    });
    document.addEventListener('keydown', (e) => {
      if (!isKey(e) || e.repeat) return;
      if (e.target instanceof HTMLInputElement && e.target.type === 'text') return;
      e.preventDefault();
      toggle();
    });
  }

  return { setUp };
})();
