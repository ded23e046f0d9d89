// The on-screen keys: arrows, keypad minus and plus, Esc, each sending the
// same key name as the keyboard's key while a finger (or the mouse) holds
// it, and a short press when the key is worked from the keyboard (Tab to
// it, then Enter or Space).  Shown on a touch screen, or with ?touch=1, or
// by the "Touch keys" button; ?touch=0 hides them on a touch screen.
'use strict';

window.mazewalkTouchKeys = (function () {
  const kKeyboardPressMs = 150;

  // `touchParam` is ?touch='s value (or null).  Showing or hiding the keys
  // changes the picture's room, which the picture hears of itself.
  function setUp(press, release, touchParam) {
    const touch = document.getElementById('touch');
    const toggle = document.getElementById('touchToggle');
    for (const button of touch.querySelectorAll('button[data-code]')) {
      const code = button.dataset.code;
      const up = (e) => { e.preventDefault(); release(code); };
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        button.setPointerCapture(e.pointerId);
        press(code);
      });
      button.addEventListener('pointerup', up);
      button.addEventListener('pointercancel', up);
      button.addEventListener('lostpointercapture', up);
      button.addEventListener('contextmenu', (e) => e.preventDefault());
      button.addEventListener('click', (e) => {
        if (e.detail !== 0) return;    // a pointer's click: pressed and released already
        press(code);
        setTimeout(() => release(code), kKeyboardPressMs);
      });
    }
    const show = (on) => {
      touch.hidden = !on;
      document.body.classList.toggle('touch', on);
      toggle.setAttribute('aria-pressed', String(on));
    };
    toggle.addEventListener('click', () => show(touch.hidden));
    show(touchParam === '1' || (touchParam !== '0' && matchMedia('(pointer: coarse)').matches));
  }

  return { setUp };
})();
