'use strict';
// What the sandbox's own web pages (the payment pages) tell about themselves:
// "painted" once their first frame is on screen and "pressed" when a pointer
// goes down on them. The end-to-end paths drive those pages from outside the
// accessibility tree, by pointer and keys, and wait for these instead of
// guessing how long a web view takes to paint or to take a click.

// A script for the page's head. It reports through sendBeacon, which needs
// no reply and outlives a navigation the press starts.
const script = '<script>(function () {'
  + 'var tell = function (what) { navigator.sendBeacon("/__sandbox/page-events?what=" + what'
  + ' + "&path=" + encodeURIComponent(location.pathname)); };'
  + 'requestAnimationFrame(function () { requestAnimationFrame(function () { tell("painted"); }); });'
  + 'addEventListener("pointerdown", function () { tell("pressed"); }, true);'
  + '})();</script>';

function routes(admin) {
  const events = [];
  admin.post('/page-events', (req, res) => {
    const what = String(req.query.what || '');
    if (!['painted', 'pressed'].includes(what)) return res.status(400).end();
    events.push({ what, path: String(req.query.path || ''), at: new Date().toISOString() });
    return res.status(204).end();
  });
  admin.get('/page-events', (req, res) => res.json({ status: 'success', data: events }));
}

module.exports = { script, routes };
