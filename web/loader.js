// The page's fast start: the program the address names (its script, its
// WebAssembly module and, for mazewalk, its data), and the maze generator
// when the address has a seed, are fetched as soon as the page's head is
// read, all at once, and each module compiled while it arrives (WebAssembly.compileStreaming, which needs the server to send
// application/wasm; from the bytes otherwise).  The program's module then
// takes the compiled module and the data from here instead of fetching them
// one after another itself.
'use strict';

window.mazewalkLoader = (function () {
  const kFactories = { mazewalk: 'createMazewalk', patterngen: 'createPatterngen', mazegen: 'createMazegen' };
  const loads = {};

  async function bytes(url) {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  }

  function compile(url) {
    if (typeof WebAssembly.compileStreaming !== 'function')
      return bytes(url).then((b) => WebAssembly.compile(b));
    return WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }))
      .catch(() => bytes(url).then((b) => WebAssembly.compile(b)));   // no application/wasm
  }

  function script(url, name) {
    return new Promise((resolve, reject) => {
      const element = document.createElement('script');
      element.src = url;
      element.onload = () => resolve(window[name]);
      element.onerror = () => reject(new Error(`cannot load ${url}`));
      document.head.appendChild(element);
    });
  }

  function fetchAll(prog) {
    if (!loads[prog]) {
      loads[prog] = {
        factory: script(`${prog}.js`, kFactories[prog]),
        wasm: compile(`${prog}.wasm`),
        data: prog === 'mazewalk' ? bytes('mazewalk.data') : Promise.resolve(null),
      };
      // Seen by whoever awaits them; not an unhandled rejection before that.
      for (const p of Object.values(loads[prog])) p.catch(() => {});
    }
    return loads[prog];
  }

  // The program's factory and the hooks that hand its module what was
  // fetched here: the compiled module, the data package.  The module's
  // onAbort hears of a module that does not instantiate.
  async function program(prog) {
    const load = fetchAll(prog);
    const [factory, wasm, data] = await Promise.all([load.factory, load.wasm, load.data]);
    const hooks = {
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm),
                                                    (e) => this.onAbort(`${prog}.wasm: ${e}`));
        return {};
      },
    };
    if (data) hooks.getPreloadedPackage = () => data;
    return { factory, hooks };
  }

  const address = new URLSearchParams(location.search);
  const named = address.get('prog');
  fetchAll(named === 'patterngen' ? named : 'mazewalk');
  if (address.has('seed')) fetchAll('mazegen');
  return { program };
})();
