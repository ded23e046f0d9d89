// A world of the visitor's own in the address (?map=): "z:" and the
// base64url (no padding) of the raw-deflated text of its world.map, made by
// the editor's "Share this world", inflated here with a bound and read and
// checked by the data tool's own code (mazegen.wasm: tools/map_text.cpp and
// tools/map_rules.cpp), as `mkdata --check` would.  A link whose world is
// not sound, or that is not such a link at all, is named in the address's
// words, and "Start again" goes on without it.  ?map= and ?seed= together
// are refused: a link opens a maze of a seed or a world of its own.
//
// Only world.map travels: the other files of the world are the page's own
// (the default set), as they are for ?seed=.
'use strict';

window.mazewalkWorldLink = (function () {
  const kPrefix = 'z:';
  const kMaxMapBytes = 1 << 20;   // the data tool's bound on a file of a world
  const kShape = 'A world link is map=z: and the compressed world.map that "Share this world" makes.';

  function problem(param, message) {
    return new window.mazewalkAddress.Problem(param, message);
  }

  function shorten(text) {
    return text.length > 40 ? text.slice(0, 37) + '…' : text;
  }

  // ---- the link's form ------------------------------------------------------

  const { toBase64url, fromBase64url, readBounded } = window.mazewalkShare;

  // ?map='s value for the bytes of a world.map.
  async function encode(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return kPrefix + toBase64url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }

  // The world.map bytes of a ?map= value; at most kMaxMapBytes are inflated
  // (null past them).
  async function inflate(value) {
    const reader = new Blob([fromBase64url(value.slice(kPrefix.length))]).stream()
      .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    return readBounded(reader, kMaxMapBytes);
  }

  // ---- the address ----------------------------------------------------------

  // What the address says of a world and the editor, checked before
  // anything starts; throws the Problem of the first bad one.
  function check(params) {
    const edit = params.get('edit');
    if (edit !== null && edit !== '1')
      throw problem('edit', `edit=${shorten(edit)}: expected 1 (the world editor).`);
    const map = params.get('map');
    if (map === null) return;
    if (params.has('seed'))
      throw problem('seed', `seed=${shorten(params.get('seed'))} and map=${shorten(map)}: a link opens the maze ` +
                    'of a seed or a world of its own, not both.');
    if (!map.startsWith(kPrefix) || !/^[A-Za-z0-9_-]+$/.test(map.slice(kPrefix.length)))
      throw problem('map', `map=${shorten(map)}: not a world link.\n${kShape}`);
  }

  // ---- the data tool's reading and rules -----------------------------------

  // The map's problems and its cells as the viewer reads them, by the maze
  // code's module `gen` (already loaded: no wait):
  // {problems: [{column, row, rule, text}], cells: Uint8Array(4096)}, `rule`
  // false for a problem of the text itself.
  function readWith(gen, bytes) {
    const at = gen._mazegen_input(bytes.length);   // may grow the memory: its view after
    gen.HEAPU8.set(bytes, at);
    const lines = gen.UTF8ToString(gen._mazegen_check_map(bytes.length)).split('\n').filter((l) => l !== '');
    const cellsAt = gen._mazegen_map_cells();
    const cells = gen.HEAPU8.slice(cellsAt, cellsAt + 4096);
    const problems = lines.map((line) => {
      const m = /^(-?\d+) (-?\d+) (rule|text) (.*)$/.exec(line);
      return { column: Number(m[1]), row: Number(m[2]), rule: m[3] === 'rule', text: m[4] };
    });
    return { problems, cells };
  }

  // world.map's text for cells, as the data tool writes it.
  function formatWith(gen, cells) {
    const at = gen._mazegen_input(cells.length);
    gen.HEAPU8.set(cells, at);
    return gen.UTF8ToString(gen._mazegen_format_map());
  }

  async function read(bytes) {
    return readWith(await window.mazeSeed.generator(), bytes);
  }

  // The world.map bytes of the address's ?map=, checked: rejects with a
  // Problem naming map= when it is no world or its world is not sound (or,
  // for the editor, `rules` false, when it is not 4096 cell values: a world
  // that only breaks a rule opens there, its problems shown).
  async function mapOf(value, rules = true) {
    let bytes;
    try {
      bytes = await inflate(value);
    } catch (e) {
      throw problem('map', `map=${shorten(value)}: not a compressed world.map (the link may have been cut short).\n${kShape}`);
    }
    if (bytes === null)
      throw problem('map', `map=${shorten(value)}: inflates past 1 MB; a world.map is about 12 KB.\n${kShape}`);
    let { problems } = await read(bytes);
    if (!rules) problems = problems.filter((p) => !p.rule);
    if (problems.length > 0)
      throw problem('map', `map=${shorten(value)}: its world.map breaks the data tool's rules:\n` +
                    problems.map((p) => `• ${p.text}`).join('\n'));
    return bytes;
  }

  // world.map for the run: the address's world (?map=) or its seed's maze
  // (web/seed.js), or null (neither, or a program without a world).
  async function worldFor(params, prog) {
    if (prog !== 'mazewalk') return null;
    const map = params.get('map');
    if (map !== null) return mapOf(map);
    return window.mazeSeed.worldFor(params, prog);
  }

  // The maze code's module, fetched with the page when the address will
  // need it.
  const address = new URLSearchParams(location.search);
  if (address.has('map') || address.has('edit')) window.mazeSeed.generator().catch(() => {});

  return { check, encode, mapOf, read, readWith, formatWith, worldFor, prefix: kPrefix };
})();
