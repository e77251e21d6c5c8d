'use strict';
// Draws the sample data's pictures (avatars, logos, banners, listing photos)
// into sandbox/pictures/. Run it again after adding a picture to the list;
// the seed names pictures as "/media/pictures/<file>".

const fs = require('fs');
const path = require('path');
const { avatarSvg, placeholderSvg } = require('../src/pictures');

const out = path.join(__dirname, '..', 'pictures');
fs.mkdirSync(out, { recursive: true });

const pictures = {
  'avatar-ada.svg': avatarSvg('Ada Okafor', 256),
  'avatar-tunde.svg': avatarSvg('Tunde Balogun', 256),
  'logo-greenleaf.svg': avatarSvg('Green Leaf', 256, '#2E7D32'),
  'banner-greenleaf.svg': placeholderSvg('greenleaf', 1200, 400, 'Greenleaf Grocers'),
  'listing-tomatoes.svg': placeholderSvg('tomatoes', 800, 800, 'Tomatoes'),
  'listing-rice.svg': placeholderSvg('rice', 800, 800, 'Rice'),
  'listing-palm-oil.svg': placeholderSvg('palm-oil', 800, 800, 'Palm oil'),
  'listing-delivery.svg': placeholderSvg('delivery', 800, 800, 'Delivery'),
};

for (const [name, svg] of Object.entries(pictures)) {
  fs.writeFileSync(path.join(out, name), `${svg}\n`);
}
process.stdout.write(`drew ${Object.keys(pictures).length} pictures into ${out}\n`);
