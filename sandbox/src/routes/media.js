'use strict';
// Pictures: the sample data's drawn pictures, uploaded avatars, and the
// stand-ins for the outside picture services (map tiles, generated avatars,
// placeholder images), all served from this origin.

const path = require('path');
const express = require('express');
const { avatarSvg, placeholderSvg, tilePng, clampSize } = require('../pictures');

const PICTURES = path.join(__dirname, '..', '..', 'pictures');

module.exports = function mediaRoutes(app, ctx) {
  const noIndex = { index: false, dotfiles: 'deny', fallthrough: true, maxAge: '1h' };
  app.use('/media/pictures', express.static(PICTURES, noIndex));
  app.use('/media/uploads', express.static(ctx.store.uploadsDir, noIndex));

  const tiles = new Map();
  app.get('/tiles/:z/:x/:y.png', (req, res) => {
    const [z, x, y] = ['z', 'x', 'y'].map((k) => Number(req.params[k]));
    const valid = [z, x, y].every(Number.isInteger) && z >= 0 && z <= 19 && x >= 0 && y >= 0 && x < 2 ** z && y < 2 ** z;
    if (!valid) return ctx.fail(res, 404, 'No such tile');
    // Only the tile's look depends on the position's parity and zoom.
    const key = `${Math.min(z, 3)}/${(x + y) % 2}`;
    if (!tiles.has(key)) tiles.set(key, tilePng(z, x, y));
    return res.type('png').set('Cache-Control', 'max-age=86400').send(tiles.get(key));
  });

  // Asked like the avatar service the app is configured with: /api/?name=...
  app.get(['/avatars/api', '/avatars/api/'], (req, res) => {
    const name = typeof req.query.name === 'string' ? req.query.name : '';
    const size = clampSize(req.query.size, 128, 512);
    const background = /^[0-9a-fA-F]{6}$/.test(String(req.query.background || '')) ? `#${req.query.background}` : undefined;
    res.type('svg').send(avatarSvg(name, size, background));
  });

  // Asked like the placeholder service: /id/N/W/H or /W/H.
  app.get(['/placeholder/id/:seed/:w/:h', '/placeholder/:w/:h'], (req, res) => {
    const width = clampSize(req.params.w, 600);
    const height = clampSize(req.params.h, 400);
    res.type('svg').send(placeholderSvg(req.params.seed || 'placeholder', width, height));
  });
};
