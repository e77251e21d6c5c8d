'use strict';
// Listing photos as a phone camera takes them (2400 x 1800 PNG, about
// 2.5 MB), for the paths that must cope with large pictures: the wholesale
// price list shrinks each one to its 32 pt cell. A photo under /slow/ answers
// only after SLOW_MS, longer than the price list waits for a picture.

const { photoPng } = require('../pictures');

const SLOW_MS = 7000;

module.exports = function photoRoutes(app) {
  // One picture serves every name: drawing one takes about two seconds, and
  // the sandbox answers one request at a time while it draws.
  let photo = null;
  const valid = (name) => /^[a-z0-9-]{1,64}\.png$/.test(name);
  const send = (res) => {
    if (!photo) photo = photoPng('listing-photo');
    res.type('png').set('Cache-Control', 'max-age=3600').send(photo);
  };

  app.get('/media/photos/:name', (req, res, next) => (valid(req.params.name) ? send(res) : next()));
  app.get('/media/photos/slow/:name', (req, res, next) => {
    if (!valid(req.params.name)) return next();
    const timer = setTimeout(() => {
      if (!res.destroyed) send(res);
    }, SLOW_MS);
    // A client that gave up stops the wait.
    res.on('close', () => clearTimeout(timer));
    return undefined;
  });
};

module.exports.SLOW_MS = SLOW_MS;
