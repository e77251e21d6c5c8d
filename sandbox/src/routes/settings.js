'use strict';
// The business settings screen's own rules on top of the generic staff and
// branch resources (routes/sync.js), mounted before them:
// - an invitation is refused by name for an address that is already a member
//   (409) and for an unknown role (422);
// - the resend is asked for by e-mail address and needs an open invitation;
// - a branch name is unique in its business (409), and a new main branch
//   takes the flag from the others (stamped, so the pull brings them back).

const ROLES = ['ADMIN', 'CASHIER', 'INVENTORY_MANAGER', 'SALES_REP'];
const isText = (v) => typeof v === 'string';

module.exports = function settingsRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness } = ctx;
  const rows = (name) => {
    store.data[name] = store.data[name] || [];
    return store.data[name];
  };
  const ofBusiness = (req, name) => rows(name).filter((row) => row.business_id === req.business.id && !row.deleted_at);
  const emailOf = (row) => String(row.user_email || store.userById(row.user_id)?.email || '').trim().toLowerCase();
  const body = (req) => (req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : null);

  // Staff and branches are managed by an administrator or the owner only,
  // queued changes included.
  api.post(['/staff', '/staff/resend', '/locations'], requireBusiness, ctx.requireManager);
  api.put(['/staff/:id', '/locations/:id'], requireBusiness, ctx.requireManager);

  // A business always keeps someone who can manage it: nobody removes their
  // own membership, and the last administrator stays.
  const isManagerRow = (req, row) => ['ADMIN', 'merchant'].includes(row.role) || row.user_id === req.business.owner_id;
  const liveMember = (row) => row.invite_status !== 'PENDING' && row.is_active !== false;
  api.delete('/staff/:id', requireBusiness, ctx.requireManager, (req, res, next) => {
    const row = ofBusiness(req, 'staff').find((s) => s.id === req.params.id);
    if (!row) return next();
    if (row.user_id && row.user_id === req.user.id) return fail(res, 422, 'You cannot remove your own membership');
    if (isManagerRow(req, row) && liveMember(row)) {
      const others = ofBusiness(req, 'staff').filter((s) => s.id !== row.id && isManagerRow(req, s) && liveMember(s));
      if (others.length === 0) return fail(res, 422, 'The last administrator of the business cannot be removed');
    }
    return next();
  });

  // The main branch stays: sales and stock fall back to it.
  api.delete('/locations/:id', requireBusiness, ctx.requireManager, (req, res, next) => {
    const row = ofBusiness(req, 'locations').find((l) => l.id === req.params.id);
    if (row && (row.is_primary === true || row.is_default === true)) return fail(res, 422, 'The main branch cannot be removed');
    return next();
  });

  api.post('/staff', requireBusiness, (req, res, next) => {
    const b = body(req);
    if (!b || b.id !== undefined) return next(); // a queued change: the generic handler decides
    if (!ROLES.includes(b.role)) return fail(res, 422, `role must be one of ${ROLES.join(', ')}`);
    const email = isText(b.user_email) ? b.user_email.trim().toLowerCase() : '';
    if (email && ofBusiness(req, 'staff').some((s) => emailOf(s) === email)) {
      return fail(res, 409, 'User is already a staff member');
    }
    return next();
  });

  api.post('/staff/resend', requireBusiness, saved((req, res, next) => {
    const b = body(req);
    if (!b || !isText(b.user_email)) return next();
    const email = b.user_email.trim().toLowerCase();
    const row = ofBusiness(req, 'staff').find((s) => emailOf(s) === email && ['PENDING', 'REJECTED'].includes(s.invite_status));
    if (!row) return fail(res, 404, 'No pending invitation for this e-mail address');
    row.invite_status = 'PENDING';
    ctx.sendMail(email, `Reminder: join ${req.business.name} on Tradvale`, `${ctx.originOf(req)}/download`);
    return res.json({ status: 'success', message: 'Invitation resent' });
  }));

  // Once the generic handler has stored a main branch, the others lose the flag.
  function takeMainFlagAfter(req, res, idOf) {
    const b = body(req);
    if (!b || !(b.is_primary === true || b.is_default === true)) return;
    res.on('finish', () => {
      if (res.statusCode >= 300) return;
      const mainId = idOf();
      for (const row of ofBusiness(req, 'locations')) {
        if (row.id === mainId || !(row.is_primary || row.is_default)) continue;
        row.is_primary = false;
        row.is_default = false;
        row.updated_at = new Date().toISOString();
        row._changed = store.stamp();
      }
      store.save();
    });
  }

  // The app sends a branch's geography as lookup ids; like the real backend,
  // the stored row also carries their names, which every list shows.
  function nameGeography(b) {
    const geo = store.data.geo || { countries: [], states: [], cities: [] };
    const named = (list, id) => (id === undefined || id === null ? undefined : list.find((g) => String(g.id) === String(id)));
    const country = named(geo.countries, b.country_id);
    const state = named(geo.states, b.state_id);
    const city = named(geo.cities, b.city_id);
    if (country && b.country === undefined) b.country = country.name;
    if (state && b.state === undefined) b.state = state.name;
    if (city && b.city === undefined) b.city = city.name;
  }

  api.post('/locations', requireBusiness, (req, res, next) => {
    const b = body(req);
    if (!b) return next();
    nameGeography(b);
    const name = isText(b.name) ? b.name.trim().toLowerCase() : '';
    const clash = ofBusiness(req, 'locations').find((l) => String(l.name || '').trim().toLowerCase() === name && l.id !== b.id);
    if (name && clash) return fail(res, 409, 'A location with this name already exists');
    const before = new Set(rows('locations').map((l) => l.id));
    takeMainFlagAfter(req, res, () => b.id || (rows('locations').find((l) => !before.has(l.id)) || {}).id);
    return next();
  });

  api.put('/locations/:id', requireBusiness, (req, res, next) => {
    if (body(req)) nameGeography(body(req));
    takeMainFlagAfter(req, res, () => req.params.id);
    return next();
  });
};
