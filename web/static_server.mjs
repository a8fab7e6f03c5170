// A static file server for the packed game, on 127.0.0.1 only: for playing in a browser
// (scripts/web) and for the browser tests. Serves files under its root and nothing else.
//
// Like a common server's precompressed mode (nginx's gzip_static and brotli_static), a file's
// `.br` or `.gz` copy beside it is sent in its place when the request's Accept-Encoding allows
// it, with Content-Encoding and `Vary: Accept-Encoding`. Every answer carries an ETag, and a
// request that already holds the file is answered 304 with no body.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg',
  '.wav': 'audio/wav',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff2': 'font/woff2',
};

// The codings a request's Accept-Encoding takes, by name: "br;q=0" and "gzip;q=0" refuse one,
// "*" stands for any not named.
export function acceptedEncodings(header) {
  const named = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    named.set(name, q ? Number(q.slice(2)) : 1);
  }
  const takes = (coding) => (named.has(coding) ? named.get(coding) > 0 : (named.get('*') ?? 0) > 0);
  return ['br', 'gzip'].filter(takes);
}

const copies = { br: '.br', gzip: '.gz' };

// `routes` may answer some paths itself: (request, response) => true when it did.
export function serve(root, port = 0, routes = null) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    if (routes && routes(req, res)) return;
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + rel);
    // Nothing outside the root, however the path is spelled.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const stat = (f) => {
      try {
        const st = fs.statSync(f);
        return st.isFile() ? st : null;
      } catch {
        return null;
      }
    };
    const st = stat(file);
    if (!st) {
      res.writeHead(404, { 'Content-Type': 'text/html' }).end('<h1>404 Not Found</h1>');
      return;
    }
    // The first coding the request takes that has a copy; whether there are copies at all
    // decides the Vary header, so a cache never hands one client's coding to another.
    const present = Object.keys(copies).filter((c) => stat(file + copies[c]));
    const coding = acceptedEncodings(req.headers['accept-encoding']).find((c) => present.includes(c));
    const sent = coding ? file + copies[coding] : file;
    const sentStat = coding ? stat(sent) : st;
    const etag = `"${sentStat.size.toString(16)}-${Math.floor(sentStat.mtimeMs).toString(16)}${coding ? '-' + coding : ''}"`;
    const headers = {
      'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: etag,
    };
    if (present.length) headers.Vary = 'Accept-Encoding';
    if (coding) headers['Content-Encoding'] = coding;
    const held = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (held.includes(etag)) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = sentStat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(sent).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Run directly: node web/static_server.mjs ROOT [PORT]
if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const root = process.argv[2] || '.';
  const server = await serve(root, Number(process.argv[3] || 8080));
  console.log(`Serving ${path.resolve(root)} at http://127.0.0.1:${server.address().port}/`);
}
