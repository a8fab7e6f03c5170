// Reading PNG files at packing time: a picture's size from its header, and its pixels, so the
// packer can tell whether a picture is wholly opaque and how far a smaller copy strays from it.
import zlib from 'node:zlib';

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// A PNG's width and height from its header; null when the file is not a PNG.
export function pngSize(bytes) {
  if (bytes.length < 24 || !signature.every((b, i) => bytes[i] === b)) return null;
  if (bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// The pixels as 8-bit RGBA, for the kinds of PNG the game's tools write: any colour type at
// 8 bits, and palettes or greys at 1, 2 or 4 bits; not interlaced. Null for anything else.
export function decodePng(bytes) {
  const size = pngSize(bytes);
  if (!size) return null;
  const { width, height } = size;
  const depth = bytes[24], type = bytes[25], interlace = bytes[28];
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (!channels || interlace !== 0) return null;
  if (depth !== 8 && !(depth < 8 && (type === 0 || type === 3))) return null;
  let palette = null, alpha = null, key = null;
  const idat = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const len = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + len);
    if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') {
      if (type === 3) alpha = body;
      else key = body;
    } else if (kind === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  if (type === 3 && !palette) return null;
  let raw;
  try {
    raw = zlib.inflateSync(Buffer.concat(idat));
  } catch {
    return null;
  }
  const bpp = Math.max(1, (channels * depth) >> 3);  // bytes a filter steps back by
  const stride = Math.ceil((width * channels * depth) / 8);
  if (raw.length < (stride + 1) * height) return null;
  const out = new Uint8Array(width * height * 4);
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? row[x - bpp] : 0, b = prev[x];
      const c = x >= bpp ? prev[x - bpp] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      let s;
      if (depth < 8) {
        const bit = x * depth;
        s = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      }
      if (type === 3) {
        const i = depth < 8 ? s : row[x];
        out[o] = palette[i * 3];
        out[o + 1] = palette[i * 3 + 1];
        out[o + 2] = palette[i * 3 + 2];
        out[o + 3] = alpha && i < alpha.length ? alpha[i] : 255;
      } else if (type === 0) {
        const g = depth < 8 ? Math.round((s * 255) / ((1 << depth) - 1)) : row[x];
        out[o] = out[o + 1] = out[o + 2] = g;
        out[o + 3] = key && key.readUInt16BE(0) === (depth < 8 ? s : g) ? 0 : 255;
      } else if (type === 4) {
        out[o] = out[o + 1] = out[o + 2] = row[x * 2];
        out[o + 3] = row[x * 2 + 1];
      } else {
        const p = x * channels;
        out[o] = row[p];
        out[o + 1] = row[p + 1];
        out[o + 2] = row[p + 2];
        out[o + 3] = type === 6 ? row[p + 3]
                     : key && key.readUInt16BE(0) === row[p] && key.readUInt16BE(2) === row[p + 1] &&
                         key.readUInt16BE(4) === row[p + 2] ? 0 : 255;
      }
    }
    [prev, row] = [row, prev];
  }
  return { width, height, rgba: out };
}

// Whether every pixel is opaque: a picture that fills the view hides what lies under it. A
// picture that cannot be read counts as not opaque.
export function pngOpaque(bytes) {
  const img = decodePng(bytes);
  if (!img) return false;
  for (let i = 3; i < img.rgba.length; i += 4) if (img.rgba[i] !== 255) return false;
  return true;
}

// How close two pictures of one size are, in dB over the three colour channels: each colour
// weighed by its alpha (what shows on screen), with the alpha's own error added to it.
// Infinity when they are the same.
export function psnr(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 0;
  let sum = 0;
  const p = a.rgba, q = b.rgba;
  for (let i = 0; i < p.length; i += 4) {
    const pa = p[i + 3], qa = q[i + 3];
    for (let c = 0; c < 3; ++c) {
      const d = (p[i + c] * pa - q[i + c] * qa) / 255;
      sum += d * d;
    }
    sum += (pa - qa) * (pa - qa);
  }
  const mse = sum / ((p.length / 4) * 3);
  return mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse);
}
