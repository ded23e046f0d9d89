// Gamepads through the browser's Gamepad API, mapped as the window maps
// them: the d-pad and the left stick are the arrow keys, the left and right
// shoulder buttons keypad minus and plus, Start is Esc.  A stick's arrow is
// pressed when the stick goes past 12000/32767 of the way to the edge and
// released when it comes back within 8000/32767, the window's two edges of
// its dead zone, so that a stick resting near one does not chatter; an
// arrow held by both the d-pad and the stick is released when both let go.
// Every connected pad counts, as one.
//
// Buttons are read on pads of the browser's "standard" layout (the
// numbering of buttons and axes that the Gamepad API defines); of another
// pad only the first two axes, which are its left stick nearly everywhere.
// The page asks the pads at each animation frame while one is connected,
// and sends presses and releases of the same key names as the keyboard's,
// so that the program gets the same bytes.
'use strict';

window.mazewalkGamepads = (function () {
  const kStickPress = 12000 / 32767;
  const kStickRelease = 8000 / 32767;
  // Button numbers of the standard layout.
  const kButtons = [
    [12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
    [4, 'NumpadSubtract'], [5, 'NumpadAdd'], [9, 'Escape'],
  ];

  function pressed(button) {
    return button !== undefined && (typeof button === 'object' ? button.pressed : button > 0.5);
  }

  // The key names that the pads hold now; `stick` holds the sticks' own
  // arrows, from the last poll to this one.
  function heldBy(pads, stick) {
    const held = new Set();
    const before = new Set(stick);
    stick.clear();
    const lean = (v, negative, positive) => {
      const limit = (code) => (before.has(code) ? kStickRelease : kStickPress);
      if (v < -limit(negative)) stick.add(negative);
      if (v > limit(positive)) stick.add(positive);
    };
    for (const pad of pads) {
      if (!pad || pad.connected === false) continue;
      if (pad.mapping === 'standard') {
        for (const [index, code] of kButtons)
          if (pressed(pad.buttons[index])) held.add(code);
      }
      lean(pad.axes[0] || 0, 'ArrowLeft', 'ArrowRight');
      lean(pad.axes[1] || 0, 'ArrowUp', 'ArrowDown');
    }
    for (const code of stick) held.add(code);
    return held;
  }

  // Calls press(code) and release(code) as the pads' keys change, until
  // the page goes away.  The pads are read once a frame while one is
  // connected, and not at all otherwise (a browser shows a pad to the page
  // from its first press, with a gamepadconnected event).
  function watch(press, release) {
    if (typeof navigator.getGamepads !== 'function') return;
    let held = new Set();
    const stick = new Set();
    let polling = false;
    const pads = () => {
      try {
        return Array.from(navigator.getGamepads() || []).filter((p) => p && p.connected !== false);
      } catch (e) {
        return [];   // not allowed here (a frame's permissions policy)
      }
    };
    const poll = () => {
      const connected = pads();
      const now = heldBy(connected, stick);
      for (const code of held) if (!now.has(code)) release(code);
      for (const code of now) if (!held.has(code)) press(code);
      held = now;
      polling = connected.length > 0;
      if (polling) requestAnimationFrame(poll);
    };
    const start = () => {
      if (polling) return;
      polling = true;
      requestAnimationFrame(poll);
    };
    window.addEventListener('gamepadconnected', start);
    if (pads().length > 0) start();
  }

  return { watch, heldBy };
})();
