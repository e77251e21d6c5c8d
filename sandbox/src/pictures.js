'use strict';
// Pictures drawn by the sandbox itself, so no screen reaches outside the
// machine: SVG avatars, placeholders, logos, banners and listing photos, and
// PNG map tiles (the app's tile loader decodes raster images).

const zlib = require('zlib');

const PALETTE = ['#35A79C', '#2F65F6', '#F57C00', '#8E24AA', '#43A047', '#E53935', '#00838F', '#6D4C41'];

function escapeXml(text) {
  return String(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' }[c]));
}

function hashOf(text) {
  let h = 2166136261;
  for (const ch of String(text)) h = Math.imul(h ^ ch.codePointAt(0), 16777619) >>> 0;
  return h;
}

function colourFor(text) {
  return PALETTE[hashOf(text) % PALETTE.length];
}

function initialsOf(name) {
  const words = String(name || '').trim().split(/[\s+]+/).filter(Boolean);
  if (words.length === 0) return '?';
  const letters = words.length === 1 ? [...words[0]].slice(0, 2) : [[...words[0]][0], [...words[words.length - 1]][0]];
  return letters.join('').toUpperCase();
}

function clampSize(value, fallback, max = 2048) {
  const n = Number.parseInt(value, 10);
  return Number.isFinite(n) && n > 0 ? Math.min(n, max) : fallback;
}

function avatarSvg(name, size = 128, background) {
  const bg = background || colourFor(name);
  const text = escapeXml(initialsOf(name));
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 100 100">`
    + `<rect width="100" height="100" fill="${bg}"/>`
    + `<text x="50" y="50" dy=".35em" text-anchor="middle" font-family="DejaVu Sans, sans-serif" font-size="40" fill="#FFFFFF">${text}</text>`
    + '</svg>';
}

function placeholderSvg(seed, width, height, label = '') {
  const a = colourFor(`${seed}a`);
  const b = colourFor(`${seed}b`);
  const caption = label ? `<text x="${width / 2}" y="${height / 2}" dy=".35em" text-anchor="middle" font-family="DejaVu Sans, sans-serif" font-size="${Math.round(Math.min(width, height) / 8)}" fill="#FFFFFF">${escapeXml(label)}</text>` : '';
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`
    + `<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${a}"/><stop offset="1" stop-color="${b}"/></linearGradient></defs>`
    + `<rect width="${width}" height="${height}" fill="url(#g)"/>`
    + `<circle cx="${width * 0.78}" cy="${height * 0.3}" r="${Math.min(width, height) * 0.14}" fill="#FFFFFF" fill-opacity="0.35"/>`
    + `<path d="M0 ${height} L${width * 0.35} ${height * 0.55} L${width * 0.6} ${height * 0.8} L${width * 0.8} ${height * 0.62} L${width} ${height} Z" fill="#FFFFFF" fill-opacity="0.25"/>`
    + caption
    + '</svg>';
}

// --- PNG map tiles --------------------------------------------------------

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function encodePng(width, height, rgb, level = zlib.constants.Z_DEFAULT_COMPRESSION) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0; // no filter
    rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A plain map-like tile: a pale land colour, a finer street grid and a
// darker border, tinted by the tile's position so neighbouring tiles differ.
function tilePng(z, x, y, size = 256) {
  const rgb = Buffer.alloc(size * size * 3);
  const tint = ((x + y) % 2) * 8;
  const spacing = Math.max(16, 64 >> Math.max(0, 3 - z));
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 238 - tint; let g = 234 - tint; let b = 224 - tint;
      if (px % spacing === 0 || py % spacing === 0) { r = 255; g = 255; b = 255; }
      if (px === 0 || py === 0 || px === size - 1 || py === size - 1) { r = 180; g = 190; b = 200; }
      const i = (py * size + px) * 3;
      rgb[i] = r; rgb[i + 1] = g; rgb[i + 2] = b;
    }
  }
  return encodePng(size, size, rgb);
}

// A camera-sized listing photo (PNG): a diagonal blend of two colours of the
// seed under a grain of 4-pixel specks, so it weighs what a real photo does
// (about 2.5 MB); drawing one takes a second or two.
function photoPng(seed, width = 2400, height = 1800) {
  const rgb = Buffer.alloc(width * height * 3);
  const hex = (c) => [1, 3, 5].map((i) => Number.parseInt(c.slice(i, i + 2), 16));
  const [a, b] = [hex(colourFor(`${seed}a`)), hex(colourFor(`${seed}b`))];
  const salt = hashOf(seed);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const t = (x / width + y / height) / 2;
      const speck = Math.imul(((x >> 2) * 73856093) ^ ((y >> 2) * 19349663) ^ salt, 2654435761) >>> 0;
      const i = (y * width + x) * 3;
      for (let c = 0; c < 3; c++) rgb[i + c] = Math.min(255, Math.round(a[c] + (b[c] - a[c]) * t) + ((speck >>> (c * 3 + 7)) & 7));
    }
  }
  return encodePng(width, height, rgb, 1);
}

module.exports = { avatarSvg, placeholderSvg, tilePng, photoPng, initialsOf, colourFor, clampSize, escapeXml };
