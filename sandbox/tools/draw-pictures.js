'use strict';
// Draws the sample data's pictures (avatars, store logos and banners, ad
// banners, one photo per listing) into sandbox/pictures/. Run it again after
// changing the seed; the seed names pictures as "/media/pictures/<file>".

const fs = require('fs');
const path = require('path');
const { avatarSvg, placeholderSvg } = require('../src/pictures');

const out = path.join(__dirname, '..', 'pictures');
const seed = (name) => JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'seed', `${name}.json`), 'utf8'));
fs.mkdirSync(out, { recursive: true });

const pictures = {
  'avatar-ada.svg': avatarSvg('Ada Okafor', 256),
  'avatar-tunde.svg': avatarSvg('Tunde Balogun', 256),
  'listing-tomatoes.svg': placeholderSvg('tomatoes', 800, 800, 'Tomatoes'),
  'listing-rice.svg': placeholderSvg('rice', 800, 800, 'Rice'),
  'listing-palm-oil.svg': placeholderSvg('palm-oil', 800, 800, 'Palm oil'),
  'listing-delivery.svg': placeholderSvg('delivery', 800, 800, 'Delivery'),
};
for (const business of seed('businesses')) {
  pictures[`logo-${business.subdomain}.svg`] = avatarSvg(business.name, 256);
  pictures[`banner-${business.subdomain}.svg`] = placeholderSvg(business.subdomain, 1200, 400, business.name);
}
pictures['logo-greenleaf.svg'] = avatarSvg('Green Leaf', 256, '#2E7D32');
const listings = seed('listings');
for (const listing of listings) {
  // A short caption: the name without its pack size.
  const caption = listing.name.replace(/\s*\(.*\)$/, '');
  pictures[`listing-${listing.id}.svg`] = placeholderSvg(listing.id, 800, 800, caption.length > 16 ? `${caption.slice(0, 15)}…` : caption);
}
for (const campaign of seed('ad_campaigns').filter((c) => c.banner_image_url)) {
  const listing = listings.find((l) => l.id === campaign.listing_id);
  pictures[path.basename(campaign.banner_image_url)] = placeholderSvg(campaign.id, 1200, 500, listing ? listing.name : 'Featured');
}

for (const [name, svg] of Object.entries(pictures)) {
  fs.writeFileSync(path.join(out, name), `${svg}\n`);
}
process.stdout.write(`drew ${Object.keys(pictures).length} pictures into ${out}\n`);
