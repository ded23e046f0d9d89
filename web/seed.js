// A maze from a seed (?seed=N): the world that `mkdata --out DIR --seed N`
// writes, made in the page by the data tool's own generator (mazegen.wasm,
// built from tools/maze.cpp), and the "New maze" button that picks a seed
// and puts it in the address, so that the address shares the maze.
//
// Only world.map depends on the seed; the page writes it over the default
// world before mazewalk starts.  No seed: the default world as packed.
'use strict';

window.mazeSeed = (function () {
  const kMax = 4294967295;   // mkdata's range: a seed is 32 bits

  // The address's seed, or null without one; an Error naming the parameter
  // and what it accepts when it is not a seed.
  function parse(params) {
    const text = params.get('seed');
    if (text === null) return null;
    if (!/^[0-9]{1,10}$/.test(text) || Number(text) > kMax)
      throw new Error(`seed=${text}: expected a whole number from 0 to ${kMax}`);
    return Number(text);
  }

  // The generator's module (the data tool's maze code, also for ?map= and
  // the editor: web/world_link.js), fetched with the page when the address
  // has a seed (web/loader.js).
  let generator = null;
  function loadGenerator() {
    if (!generator) {
      generator = mazewalkLoader.program('mazegen').then(({ factory, hooks }) => new Promise((resolve, reject) => {
        factory({ ...hooks, onAbort: (what) => reject(new Error(`the maze generator failed: ${what}`)) })
          .then(resolve, reject);
      }));
    }
    return generator;
  }

  // world.map's text for the address's seed, or null (no seed, or a
  // program without a world); rejects on a bad seed.
  async function worldFor(params, prog) {
    const seed = parse(params);
    if (seed === null || prog !== 'mazewalk') return null;
    const gen = await loadGenerator();
    return gen.UTF8ToString(gen._mazegen_world_map(seed));
  }

  // A seed of the whole range, never the one in the address now.
  function pick(params) {
    const now = params.get('seed');
    let seed;
    do seed = crypto.getRandomValues(new Uint32Array(1))[0]; while (String(seed) === now);
    return seed;
  }

  // The button: a new seed in the address (a history entry of its own, so
  // Back returns to the maze before), and mazewalk started on it.
  function button(element, params) {
    element.addEventListener('click', () => {
      params.set('seed', String(pick(params)));
      params.delete('prog');
      params.delete('options');
      location.assign('?' + params.toString());
    });
  }

  return { parse, worldFor, pick, button, generator: loadGenerator, max: kMax };
})();
