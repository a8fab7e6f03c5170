// Where the web module's bytes go: every function's code size, by name, summed into the parts
// of the program (the JSON reader, std::function's wrappers, printf and strtod, each layer of
// the game), with what each part costs after gzip -9 when compressed on its own (an upper
// bound: parts compress better together).
//
// The module needs its function names (a link with --profiling-funcs):
//
//   scripts/wasm-size [--top N] [--part NAME] [--json OUT]   (builds such a module, runs this)
//   node bench/wasm_size.mjs MODULE.wasm [--top N] [--part NAME] [--json OUT]
//
// Parts go by the functions' names, so they are close, not exact: code the optimiser folded
// into its caller counts where it landed (much of the start's work shows as main).
//
// --top lists the N largest functions (default 40); --part lists the functions of one part;
// --json writes every function's size and part, for comparing two builds.
import fs from 'node:fs';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';

const argv = process.argv.slice(2);
const opts = { top: 40, part: null, json: null };
let file = null;
for (let i = 0; i < argv.length; ++i) {
  if (argv[i].startsWith('--')) opts[argv[i].slice(2)] = argv[++i];
  else file = argv[i];
}
if (!file) {
  console.error('usage: node bench/wasm_size.mjs MODULE.wasm [--top N] [--part NAME] [--json OUT]');
  process.exit(2);
}
const wasm = fs.readFileSync(file);

// The binary's sections: LEB128 numbers, names as length and bytes.
let pos = 8;
const u32 = () => {
  let v = 0, shift = 0, b;
  do {
    b = wasm[pos++];
    v += (b & 0x7f) * 2 ** shift;
    shift += 7;
  } while (b & 0x80);
  return v;
};
const name = () => {
  const n = u32();
  const s = wasm.toString('utf8', pos, pos + n);
  pos += n;
  return s;
};

const sections = [];
let importedFunctions = 0;
const bodies = [];  // [start, end) of each defined function's body
const names = new Map();
let dataBytes = 0;
while (pos < wasm.length) {
  const id = wasm[pos++];
  const size = u32();
  const start = pos, end = pos + size;
  let label = ['custom', 'type', 'import', 'function', 'table', 'memory', 'global', 'export', 'start',
               'element', 'code', 'data', 'datacount', 'tag'][id] || `section ${id}`;
  if (id === 0) label = `custom "${name()}"`;
  sections.push({ label, bytes: end - start });
  if (id === 2) {
    for (let n = u32(); n > 0; --n) {
      name();
      name();
      const kind = wasm[pos++];
      if (kind === 0) {
        u32();
        ++importedFunctions;
      } else if (kind === 1) {
        pos++;
        const flags = u32();
        u32();
        if (flags & 1) u32();
      } else if (kind === 2) {
        const flags = u32();
        u32();
        if (flags & 1) u32();
      } else if (kind === 3) {
        pos += 2;
      } else if (kind === 4) {
        pos++;
        u32();
      }
    }
  } else if (id === 10) {
    for (let n = u32(); n > 0; --n) {
      const len = u32();
      bodies.push([pos, pos + len]);
      pos += len;
    }
  } else if (id === 11) {
    dataBytes = size;
  } else if (label === 'custom "name"') {
    while (pos < end) {
      const sub = wasm[pos++];
      const len = u32();
      const subEnd = pos + len;
      if (sub === 1) {
        for (let n = u32(); n > 0; --n) {
          const index = u32();
          names.set(index, name());
        }
      }
      pos = subEnd;
    }
  }
  pos = end;
}
if (!names.size) {
  console.error(`${file} has no function names: relink it with --profiling-funcs (see the top of this file)`);
  process.exit(1);
}

// Names as the compiler wrote them, read back through llvm-cxxfilt in one go.
const raw = bodies.map((_, i) => names.get(i + importedFunctions) || `function ${i + importedFunctions}`);
const demangled = (() => {
  const r = spawnSync('llvm-cxxfilt', [], { input: raw.join('\n'), maxBuffer: 1 << 28 });
  const out = r.status === 0 ? r.stdout.toString().split('\n') : [];
  return raw.map((n, i) => out[i] || n);
})();

// The parts, first match wins: libraries first, then the game's layers by namespace and class.
const PARTS = [
  ['nlohmann json', /nlohmann::/],
  ['std::function wrappers', /std::__2::__function::/],
  ['iostream, locale', /std::__2::(basic_(i|o|io)stream|basic_(string|stream)buf|basic_ios\b|ios_base|locale|ctype|num_(put|get)|codecvt|numpunct|money|time_(put|get)|collate|messages|__num_|__stdinbuf|__stdoutbuf|basic_filebuf|basic_[io]?fstream|__widen|__check_grouping)|^std::__2::(__cloc|__do_str|use_facet)/],
  ['printf, strtod, scanf', /^(printf_core|pop_arg|fmt_fp|fmt_[xuo]|out|pad|getint|__?v?s?n?printf|v?fs?printf|__?v?s?scanf|vfscanf|__floatscan|decfloat|hexfloat|scanexp|__intscan|__shgetc|__shlim|strto(d|f|ld|l|ul|ll|ull|imax|umax)|__strto\w*|wcrtomb|__fwritex|frexpl?|__towrite|__toread|fwrite|__stdio_\w+|sn_write|__uflow|fputs?|snprintf|sscanf|__lctrans\w*|strerror\w*|__fpclassifyl?|__signbitl?|copysignl|fmodl|scalbnl?|__ldexp\w*|ldexp\w*)$/],
  ['libc, malloc', /^(emmalloc_\w+|\w*malloc\w*|free|calloc|realloc|memalign|mem(cpy|move|set|cmp|chr|rchr)|str\w+|__\w+|sbrk|dlmalloc|abort|exit|atexit|qsort|sift|trinkle|wmem\w+|_Exit|isalpha|isdigit|isspace|tolower|toupper|sqrtf?|cosf?|sinf?|tanf?|atan2f?|powf?|expf?|logf?|fmodf?|floorf?|ceilf?|roundf?|lroundf?|hypotf?|__rem_pio2\w*|__sin|__cos|__tan|emscripten_\w+|stackAlloc|stackSave|stackRestore|dynCall\w*|getpid|time|clock_gettime|gettimeofday|environ\w*|fflush|fclose|fopen|fread|fseek\w*|ftell\w*|open|close|read|write|lseek|rename|unlink|fsync|mkdir|stat|fstat|lstat|getcwd|opendir|readdir|closedir|main)$/],
  ['C++ runtime (exceptions, typeinfo, new)', /^(__cxa_|__cxxabiv1|std::__2::(exception|bad_|logic_error|runtime_error|out_of_range|invalid_argument|length_error|domain_error|overflow_error|range_error|system_error|__throw_)|std::(exception|bad_)|operator (new|delete)|_Unwind|__gxx|__dynamic_cast|is_equal|__class_type_info|__si_class_type_info|__vmi_class_type_info|__pointer_type_info|__fundamental|typeinfo|vtable|__cxxabiv1)/],
  ['filesystem', /std::__2::__fs::filesystem/],
  ['nrbf (save codec)', /lodge::nrbf::|lodge::Nrbf|nrbf/i],
  ['proofs (perm groups, search, solvable)', /lodge::puzzles::(PermGroup|search|breadth|fewest|ring_problem|orbit|exchange|stranded|Search|packed|pack|Packed|add_data|proof_inputs|recorded_proof)|lodge::PermGroup|lodge::(Digest|ProofRecord)/],
  ['puzzles', /lodge::(puzzles::|\w*[Pp]uzzle\w*|PuzzleFrame|PuzzleData|FindSame|NumberLock|rot_puzzle|count_\w+|find_same|swap_\w+|Swap_\w+|move_puzzle\w*|empty_puzzle|framed\w*)/],
  ['scene loader, fields, registry', /lodge::(\{anonymous\}::Loader|load_scene\w*|Fields|FieldSpec|Registry|BehaviourRegistry|LoadContext|json_|JsonHelper|read_\w+|parse_\w+|AssetCatalog|ManifestCatalog|FolderCatalog|picture_header|PictureHeader|read_text_file|text_file)/],
  ['web backend, session', /lodge::(Web\w*|Canvas\w*|FetchHttp|BrowserStorage|Session|ConsoleLog|FolderStorage)|lodge_web_/],
  ['render', /lodge::(Draw\w*|Letterbox|render\w*|Render\w*|cull\w*|Mask\w*)/],
  ['engine (world, nodes, tweens)', /lodge::(World|Node|Tween|Behaviour|Component|Sprite|Collider|Camera|Text\b|TextComponent|Vec2|Transform|Random|Builtins|builtins|node_|NodeTable|Asset\w*|Sound\w*|Font\w*|Picture\w*|PlainFrame)/],
  ['game (rooms, items, screens, ads, saves)', /lodge::/],
  ['libc++ strings, containers, algorithms', /std::__2::/],
];
// A function belongs where it is defined, not where its arguments' types are: the name up to
// its parameter list (a return type in front of a template's name is dropped too).
const head = (name) => {
  const n = name.replaceAll('(anonymous namespace)', '{anonymous}');
  let depth = 0;
  for (let i = 0; i < n.length; ++i) {
    const c = n[i];
    if (c === '<') ++depth;
    else if (c === '>') --depth;
    else if (c === '(' && depth === 0 && i > 0) return n.slice(0, i).replace(/^[^<(]*?\s(?=[\w:~]+(<|$))/, '');
  }
  return n;
};
const partOf = (n) => (PARTS.find(([, re]) => re.test(head(n))) || ['other'])[0];

const funcs = bodies.map(([s, e], i) => ({ name: demangled[i], bytes: e - s, part: partOf(demangled[i]), body: wasm.subarray(s, e) }));
const codeBytes = funcs.reduce((a, f) => a + f.bytes, 0);
const kb = (n) => (n / 1024).toFixed(1).padStart(7);
const gz = (bufs) => zlib.gzipSync(Buffer.concat(bufs), { level: 9 }).length;

console.log(`${file}: ${kb(wasm.length)} KB raw, ${kb(gz([wasm]))} KB gzip -9; ${funcs.length} functions, code ${kb(codeBytes)} KB`);
console.log('\nsections (KB raw):');
for (const s of sections.sort((a, b) => b.bytes - a.bytes)) console.log(`  ${kb(s.bytes)}  ${s.label}`);

const byPart = new Map();
for (const f of funcs) {
  if (!byPart.has(f.part)) byPart.set(f.part, []);
  byPart.get(f.part).push(f);
}
console.log('\nparts of the code:     KB raw   KB gzip alone   functions');
for (const [part, fs_] of [...byPart].sort((a, b) => b[1].reduce((s, f) => s + f.bytes, 0) - a[1].reduce((s, f) => s + f.bytes, 0))) {
  const bytes = fs_.reduce((s, f) => s + f.bytes, 0);
  console.log(`  ${part.padEnd(42)} ${kb(bytes)}  ${kb(gz(fs_.map((f) => f.body)))}  ${String(fs_.length).padStart(6)}`);
}

const show = opts.part ? funcs.filter((f) => f.part === opts.part) : funcs;
console.log(`\nlargest functions${opts.part ? ` of ${opts.part}` : ''} (bytes):`);
for (const f of [...show].sort((a, b) => b.bytes - a.bytes).slice(0, Number(opts.top))) {
  console.log(`  ${String(f.bytes).padStart(7)}  ${f.name.length > 160 ? f.name.slice(0, 157) + '...' : f.name}`);
}
if (opts.json) {
  fs.writeFileSync(opts.json, JSON.stringify(funcs.map(({ name: n, bytes, part }) => ({ name: n, bytes, part })), null, 0));
}
