'use strict';
// Writes the marketplace and business sample data into sandbox/seed/, one
// file per collection. The files are what the sandbox loads; this script only
// saves typing them: run it again after changing the tables below, then
// `node tools/draw-pictures.js` for the listing photos.
//
// Times are written as "@" tokens that the sandbox turns into real times when
// it builds its state from the seed, so "today's sales" stay today's:
//   "@-3d 10:15"         3 days before today at 10:15 UTC, as "...Z"
//   "@-3d 10:15 local"   the same instant without zone designator
//   "@-3d 10:15 +01:00"  the same wall time written with an offset
//   "@now", "@now-2h"    relative to the moment the state is built

const fs = require('fs');
const path = require('path');

const out = path.join(__dirname, '..', 'seed');
const write = (name, rows) => fs.writeFileSync(path.join(out, `${name}.json`), `${JSON.stringify(rows, null, 1)}\n`);
const pad = (n, width = 4) => String(n).padStart(width, '0');
const pic = (id) => `/media/pictures/listing-${id}.svg`;

// --- Global category tree -------------------------------------------------

const GLOBAL = [
  ['gcat-groceries', 'Groceries', 'restaurant', ['Fresh Produce', 'Grains & Staples', 'Oils & Spices']],
  ['gcat-electronics', 'Electronics', 'devices', ['Phones', 'Computers', 'Accessories']],
  ['gcat-fashion', 'Fashion', 'checkroom', ['Fabrics', 'Clothing', 'Bags']],
  ['gcat-home', 'Home & Garden', 'house', ['Furniture', 'Garden']],
  ['gcat-beauty', 'Beauty & Wellness', 'spa', ['Hair', 'Skin Care']],
  ['gcat-hardware', 'Hardware & Tools', 'electrical_services', ['Power Tools', 'Building Materials']],
  ['gcat-health', 'Health', 'local_pharmacy', ['Pharmacy', 'First Aid']],
  ['gcat-logistics', 'Logistics', 'directions_car', ['Delivery', 'Moving']],
  ['gcat-pro-services', 'Professional Services', 'business_center', ['Design', 'Cleaning']],
];
const globalCategories = GLOBAL.map(([id, name, icon, subs]) => ({
  id,
  name,
  material_icon_name: icon,
  subcategories: subs.map((sub, i) => ({ id: `${id.replace('gcat', 'gsub')}-${i + 1}`, name: sub })),
}));
const gsub = (gcat, i) => globalCategories.find((c) => c.id === gcat).subcategories[i].id;

// --- Businesses, branches, settings ----------------------------------------

const BUSINESSES = [
  { id: 'biz-greenleaf-0001', name: 'Greenleaf Grocers', subdomain: 'greenleaf', code: 'GLG-1001', currency: 'NGN',
    description: 'Fresh produce and pantry staples from local farms.', owner: 'usr-merchant-0001',
    branches: [['br-greenleaf-lekki', 'Lekki', '12 Admiralty Way, Lekki, Lagos', 'Lekki', 'Lagos', 6.4412, 3.4719, '+2348030000001'],
      ['br-greenleaf-ikeja', 'Ikeja', '4 Allen Avenue, Ikeja, Lagos', 'Ikeja', 'Lagos', 6.6018, 3.3515, '+2348030000002']] },
  { id: 'biz-harbor-0002', name: 'Harbor Hardware', subdomain: 'harbor-hardware', code: 'HBH-2002', currency: 'NGN',
    description: 'Tools, fittings and building materials.', owner: 'usr-owner-0001',
    branches: [['br-harbor-surulere', 'Surulere', '21 Adeniran Ogunsanya St, Surulere, Lagos', 'Surulere', 'Lagos', 6.5, 3.35, '+2348030000003']] },
  { id: 'biz-kente-0003', name: 'Kente Corner', subdomain: 'kente-corner', code: 'KTC-3003', currency: 'NGN',
    description: 'Hand-woven fabrics, clothing and bags.', owner: 'usr-owner-0001',
    branches: [['br-kente-wuse', 'Wuse', '5 Aminu Kano Crescent, Wuse II, Abuja', 'Abuja', 'Federal Capital Territory', 9.0765, 7.4762, '+2348030000004']] },
  { id: 'biz-bloom-0004', name: 'Bloom Beauty Studio', subdomain: 'bloom-beauty', code: 'BBS-4004', currency: 'NGN',
    description: 'Hair, skin and spa services by appointment.', owner: 'usr-owner-0001',
    branches: [['br-bloom-garki', 'Garki', '14 Ahmadu Bello Way, Garki, Abuja', 'Abuja', 'Federal Capital Territory', 9.0333, 7.4833, '+2348030000005']] },
  { id: 'biz-swift-0005', name: 'Swift Movers', subdomain: 'swift-movers', code: 'SWM-5005', currency: 'NGN',
    description: 'Same-day delivery and home moves across Lagos.', owner: 'usr-owner-0001',
    branches: [['br-swift-yaba', 'Yaba', '3 Herbert Macaulay Way, Yaba, Lagos', 'Lagos', 'Lagos', 6.5095, 3.3711, '+2348030000006']] },
];

const businesses = BUSINESSES.map((b) => ({
  id: b.id,
  name: b.name,
  subdomain: b.subdomain,
  business_code: b.code,
  description: b.description,
  owner_id: b.owner,
  default_currency: b.currency,
  logo_url: `/media/pictures/logo-${b.subdomain}.svg`,
  banner_url: `/media/pictures/banner-${b.subdomain}.svg`,
  kyc_status: 'VERIFIED',
}));

const locations = BUSINESSES.flatMap((b) => b.branches.map(([id, name, address, city, state, latitude, longitude, phone], i) => ({
  id, business_id: b.id, name, address, phone, city, state, country: 'Nigeria', latitude, longitude,
  is_primary: i === 0, deleted_at: null, created_at: '@-90d 08:00', updated_at: '@-30d 08:00',
})));
// A branch that was closed: the pull hands it out as a tombstone.
locations.push({ id: 'br-greenleaf-ajah', business_id: 'biz-greenleaf-0001', name: 'Ajah', address: 'Ajah roundabout, Lagos',
  phone: '', city: 'Lagos', state: 'Lagos', country: 'Nigeria', latitude: 6.4676, longitude: 3.5714, is_primary: false,
  deleted_at: '@-2d 09:00', created_at: '@-90d 08:00', updated_at: '@-2d 09:00' });

const businessSettings = BUSINESSES.map((b) => ({
  id: b.id, name: b.name, subdomain: b.subdomain, description: b.description,
  logo_url: `/media/pictures/logo-${b.subdomain}.svg`, banner_url: `/media/pictures/banner-${b.subdomain}.svg`,
  default_currency: b.currency, fee_bearer: 'BUSINESS', vat_percentage: b.id === 'biz-greenleaf-0001' ? 7.5 : 0,
  label_width_mm: 50.0, label_height_mm: 30.0, label_show_price: true, label_show_name: true, label_print_type: 'qrcode',
  enable_vouchers: false, voucher_profit_spend_amount: 0, voucher_reward_amount: 0, voucher_max_usage_percentage: 100,
  operating_hours: 'Mon-Sat 8:00-19:00', address: b.branches[0][2], phone: b.branches[0][7], email: `hello@${b.subdomain}.test`,
  social_links: { facebook: '', instagram: `https://instagram.com/${b.subdomain}`, twitter: '', linkedin: '' },
  is_verified: true, wholesale_enabled: false, wholesale_terms: '', wholesale_min_order_amount: 0,
  wholesale_token: `wh-${b.subdomain}-0001`,
  created_at: '@-120d 08:00', updated_at: '@-10d 08:00', deleted_at: null,
}));

// --- Staff (memberships) ---------------------------------------------------

const staff = [
  ['stf-greenleaf-merchant', 'usr-merchant-0001', 'biz-greenleaf-0001', 'merchant', true],
  ['stf-greenleaf-cashier', 'usr-cashier-0001', 'biz-greenleaf-0001', 'CASHIER', true],
  ['stf-greenleaf-salesrep', 'usr-salesrep-0001', 'biz-greenleaf-0001', 'SALES_REP', true],
  ['stf-greenleaf-stock', 'usr-stock-0001', 'biz-greenleaf-0001', 'INVENTORY_MANAGER', true],
  ['stf-harbor-owner', 'usr-owner-0001', 'biz-harbor-0002', 'ADMIN', true],
  ['stf-greenleaf-owner', 'usr-owner-0001', 'biz-greenleaf-0001', 'CASHIER', true],
  ['stf-kente-owner', 'usr-owner-0001', 'biz-kente-0003', 'ADMIN', true],
  ['stf-bloom-owner', 'usr-owner-0001', 'biz-bloom-0004', 'ADMIN', true],
  ['stf-swift-owner', 'usr-owner-0001', 'biz-swift-0005', 'ADMIN', true],
  ['stf-harbor-buyer', 'usr-buyer-0001', 'biz-harbor-0002', 'SALES_REP', true],
  ['stf-harbor-salesrep', 'usr-salesrep-0001', 'biz-harbor-0002', 'CASHIER', false],
].map(([id, userId, businessId, role, active]) => ({
  id, user_id: userId, business_id: businessId, role, permissions: [], invite_status: 'ACCEPTED', is_active: active,
  affiliate_code: role === 'SALES_REP' ? `REP-${id.split('-')[1].toUpperCase()}` : null,
  branch_id: role === 'CASHIER' && businessId === 'biz-greenleaf-0001' ? 'br-greenleaf-lekki' : null,
  deleted_at: null, created_at: '@-60d 09:00', updated_at: '@-20d 09:00',
}));
staff.find((s) => s.id === 'stf-greenleaf-stock').permissions = ['inventory.read', 'inventory.write', 'suppliers.write'];
// An invitation that was sent and not yet answered, and a removed member.
staff.push({ id: 'stf-greenleaf-invite', user_id: '', business_id: 'biz-greenleaf-0001', role: 'CASHIER', permissions: [],
  invite_status: 'PENDING', is_active: true, affiliate_code: null, branch_id: null, user_name: 'Chidi Eze',
  user_email: 'chidi@tradvale.test', user_phone: '+2348035550000', deleted_at: null, created_at: '@-3d 11:00', updated_at: '@-3d 11:00' });
staff.push({ id: 'stf-greenleaf-former', user_id: 'usr-former-0001', business_id: 'biz-greenleaf-0001', role: 'CASHIER', permissions: [],
  invite_status: 'ACCEPTED', is_active: false, affiliate_code: null, branch_id: null, user_name: 'Former Staff',
  user_email: 'former@tradvale.test', user_phone: '', deleted_at: '@-1d 16:00', created_at: '@-200d 09:00', updated_at: '@-1d 16:00' });

// --- Store categories ------------------------------------------------------

const GREENLEAF_CATS = [['cat-gl-produce', 'Produce', ['Vegetables', 'Fruit']], ['cat-gl-pantry', 'Pantry', ['Grains', 'Oils']],
  ['cat-gl-drinks', 'Drinks', ['Juice', 'Water']], ['cat-gl-services', 'Services', ['Delivery']]];
const categories = [];
const subcategories = [];
for (const [id, name, subs] of GREENLEAF_CATS) {
  categories.push({ id, business_id: 'biz-greenleaf-0001', name, slug: name.toLowerCase(), deleted_at: null, created_at: '@-100d 08:00', updated_at: '@-40d 08:00' });
  subs.forEach((sub, i) => subcategories.push({ id: `${id.replace('cat', 'sub')}-${i + 1}`, business_id: 'biz-greenleaf-0001', category_id: id,
    name: sub, slug: sub.toLowerCase(), deleted_at: null, created_at: '@-100d 08:00', updated_at: '@-40d 08:00' }));
}
categories.push({ id: 'cat-gl-seasonal', business_id: 'biz-greenleaf-0001', name: 'Seasonal', slug: 'seasonal',
  deleted_at: '@-5d 12:00', created_at: '@-100d 08:00', updated_at: '@-5d 12:00' });
for (const b of BUSINESSES.slice(1)) {
  categories.push({ id: `cat-${b.subdomain}-main`, business_id: b.id, name: 'All items', slug: 'all-items', deleted_at: null, created_at: '@-100d 08:00', updated_at: '@-40d 08:00' });
}

// --- Listings --------------------------------------------------------------

// Greenleaf: 40 listings in every approval state, stock over its two branches.
const GREENLEAF_ITEMS = [
  ['Roma Tomatoes (1 kg)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 120000], ['Red Onions (1 kg)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 90000],
  ['Sweet Peppers (500 g)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 70000], ['Fresh Spinach Bunch', 'cat-gl-produce', 0, 'gcat-groceries', 0, 40000],
  ['Irish Potatoes (2 kg)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 180000], ['Carrots (1 kg)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 85000],
  ['Cucumbers (3 pcs)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 60000], ['Green Beans (500 g)', 'cat-gl-produce', 0, 'gcat-groceries', 0, 75000],
  ['Pineapple', 'cat-gl-produce', 1, 'gcat-groceries', 0, 150000], ['Watermelon', 'cat-gl-produce', 1, 'gcat-groceries', 0, 250000],
  ['Bananas (bunch)', 'cat-gl-produce', 1, 'gcat-groceries', 0, 80000], ['Oranges (10 pcs)', 'cat-gl-produce', 1, 'gcat-groceries', 0, 100000],
  ['Pawpaw', 'cat-gl-produce', 1, 'gcat-groceries', 0, 120000], ['Mangoes (6 pcs)', 'cat-gl-produce', 1, 'gcat-groceries', 0, 90000],
  ['Local Rice (5 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 850000], ['Parboiled Rice (10 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 1650000],
  ['Brown Beans (2 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 420000], ['Garri (5 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 380000],
  ['Yam Flour (2 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 360000], ['Semolina (1 kg)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 190000],
  ['Red Palm Oil (1 L)', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 240000], ['Groundnut Oil (1 L)', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 310000],
  ['Dried Pepper (250 g)', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 90000], ['Curry Powder', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 50000],
  ['Thyme', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 45000], ['Stock Cubes (50)', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 110000],
  ['Orange Juice (1 L)', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 160000], ['Pineapple Juice (1 L)', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 160000],
  ['Zobo Drink (50 cl)', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 60000], ['Tiger Nut Drink (50 cl)', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 70000],
  ['Table Water (12 x 75 cl)', 'cat-gl-drinks', 1, 'gcat-groceries', 0, 180000], ['Sparkling Water (6 x 50 cl)', 'cat-gl-drinks', 1, 'gcat-groceries', 0, 210000],
  ['Coconut Water', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 80000], ['Fresh Lemonade', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 65000],
  ['Smoothie Bottle', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 120000], ['Malt Drink (6 pack)', 'cat-gl-drinks', 1, 'gcat-groceries', 0, 230000],
  ['Herbal Tea', 'cat-gl-drinks', 0, 'gcat-groceries', 0, 95000], ['Honey (500 g)', 'cat-gl-pantry', 1, 'gcat-groceries', 2, 350000],
  ['Plantain (bunch)', 'cat-gl-produce', 1, 'gcat-groceries', 0, 140000], ['Eggs (crate of 30)', 'cat-gl-pantry', 0, 'gcat-groceries', 1, 420000],
];
const listings = [];
GREENLEAF_ITEMS.forEach(([name, categoryId, subIndex, gcat, gsubIndex, price], i) => {
  const id = `lst-gl-${pad(i + 1)}`;
  // 1..20 approved and public (on the marketplace), 21..26 pending, 27..30
  // rejected, 31..40 approved but private, one of them deleted; the stock splits over Lekki and Ikeja.
  const n = i + 1;
  const approval = n <= 20 || n > 30 ? 'APPROVED' : n <= 26 ? 'PENDING' : 'REJECTED';
  const lekki = (n * 7) % 23;
  const ikeja = (n * 5) % 17;
  listings.push({
    id, business_id: 'biz-greenleaf-0001', item_type: 'PRODUCT', pricing_model: 'FIXED', name,
    description: `${name} from Greenleaf Grocers.`, category_id: categoryId, subcategory_id: `${categoryId.replace('cat', 'sub')}-${subIndex + 1}`,
    global_category_id: gcat, global_subcategory_id: gsub(gcat, gsubIndex), packages: null, brand: 'Greenleaf', model: null,
    barcode: `6150000${pad(n, 6)}`, service_location: null, rejection_reason: approval === 'REJECTED' ? 'Photos do not show the product' : null,
    cost_price: Math.round(price * 0.7), selling_price: price, wholesale_price: Math.round(price * 0.85),
    affiliate_price: n % 4 === 0 ? Math.round(price * 0.05) : null, duration_minutes: null,
    total_quantity_bought: lekki + ikeja + (n % 3) * 4, total_sold_so_far: (n % 3) * 4, is_public: n <= 30,
    approval_status: approval, media_urls: [pic(id)],
    store_stocks: [{ location_id: 'br-greenleaf-lekki', quantity: lekki, is_available: true },
      { location_id: 'br-greenleaf-ikeja', quantity: ikeja, is_available: true }],
    average_rating: n % 5 === 0 ? null : 3.5 + (n % 4) * 0.5, reviews_count: n % 5 === 0 ? 0 : n % 9 + 1,
    deleted_at: n === 38 ? '@-1d 15:00' : null, created_at: `@-${60 - n}d 09:${pad(n % 60, 2)}`, updated_at: `@-${Math.max(1, 30 - n)}d 10:00`,
  });
});
// A few update times without zone designator, as some backends write them.
for (const n of [3, 9, 15]) listings[n - 1].updated_at = `@-${30 - n}d 10:00 local`;
// Two services of Greenleaf, approved and public, so its 20 public listings
// include both kinds.
Object.assign(listings[18], { item_type: 'SERVICE', name: 'Same-day Grocery Delivery', category_id: 'cat-gl-services', subcategory_id: 'sub-gl-services-1',
  global_category_id: 'gcat-logistics', global_subcategory_id: gsub('gcat-logistics', 0), store_stocks: null, duration_minutes: 120,
  service_location: 'Lekki and Ikeja', total_quantity_bought: 0, description: 'Your order at your door the same day.' });
Object.assign(listings[19], { item_type: 'SERVICE', pricing_model: 'PACKAGES_TIER', name: 'Weekly Veg Box', category_id: 'cat-gl-services',
  subcategory_id: 'sub-gl-services-1', global_category_id: 'gcat-groceries', global_subcategory_id: gsub('gcat-groceries', 0), store_stocks: null,
  duration_minutes: null, total_quantity_bought: 0, service_location: 'Lagos',
  packages: [{ name: 'Small', description: 'Five kinds of vegetables', price: 500000 }, { name: 'Family', description: 'Ten kinds, double portions', price: 900000 }] });

// Four other stores, ten public listings each.
const OTHER_ITEMS = {
  'biz-harbor-0002': [['Cordless Drill 18V', 'gcat-hardware', 0, 4500000], ['Angle Grinder', 'gcat-hardware', 0, 3800000], ['Claw Hammer', 'gcat-hardware', 1, 650000],
    ['Cement (50 kg)', 'gcat-hardware', 1, 950000], ['PVC Pipe (6 m)', 'gcat-hardware', 1, 420000], ['Extension Socket', 'gcat-electronics', 2, 550000],
    ['LED Bulb (4 pack)', 'gcat-electronics', 2, 480000], ['Paint Roller Set', 'gcat-home', 1, 300000], ['Garden Hose (20 m)', 'gcat-home', 1, 1200000],
    ['First Aid Kit', 'gcat-health', 1, 850000]],
  'biz-kente-0003': [['Kente Cloth (6 yards)', 'gcat-fashion', 0, 6500000], ['Adire Fabric', 'gcat-fashion', 0, 1800000], ['Aso Oke Set', 'gcat-fashion', 0, 9500000],
    ['Ankara Shirt', 'gcat-fashion', 1, 1500000], ['Kaftan', 'gcat-fashion', 1, 2500000], ['Leather Tote Bag', 'gcat-fashion', 2, 3200000],
    ['Beaded Clutch', 'gcat-fashion', 2, 1400000], ['Woven Basket', 'gcat-home', 0, 900000], ['Throw Pillow Cover', 'gcat-home', 0, 450000],
    ['Phone Pouch', 'gcat-electronics', 2, 350000]],
  'biz-bloom-0004': [['Braiding', 'gcat-beauty', 0, 1500000, 'PACKAGES_TIER'], ['Hair Treatment', 'gcat-beauty', 0, 800000], ['Facial', 'gcat-beauty', 1, 1200000, 'PACKAGES_TIER'],
    ['Manicure', 'gcat-beauty', 1, 500000], ['Pedicure', 'gcat-beauty', 1, 600000], ['Bridal Make-up', 'gcat-beauty', 1, 0, 'QUOTE_BASED'],
    ['Shea Butter (250 g)', 'gcat-beauty', 1, 250000, 'PRODUCT'], ['Black Soap', 'gcat-beauty', 1, 150000, 'PRODUCT'],
    ['Massage (60 min)', 'gcat-health', 1, 2000000], ['Hair Oil', 'gcat-beauty', 0, 300000, 'PRODUCT']],
  'biz-swift-0005': [['Same-day Parcel Delivery', 'gcat-logistics', 0, 250000], ['Inter-state Delivery', 'gcat-logistics', 0, 900000],
    ['Home Move (1 bedroom)', 'gcat-logistics', 1, 15000000, 'PACKAGES_TIER'], ['Office Move', 'gcat-logistics', 1, 35000000],
    ['Furniture Assembly', 'gcat-home', 0, 1000000], ['Deep Cleaning', 'gcat-pro-services', 1, 2500000], ['Logo Design', 'gcat-pro-services', 0, 4000000],
    ['Packing Boxes (10)', 'gcat-logistics', 1, 400000, 'PRODUCT'], ['Bubble Wrap Roll', 'gcat-logistics', 1, 300000, 'PRODUCT'],
    ['Van Hire (per day)', 'gcat-logistics', 1, 6000000]],
};
for (const [businessId, items] of Object.entries(OTHER_ITEMS)) {
  const b = BUSINESSES.find((x) => x.id === businessId);
  const services = businessId === 'biz-bloom-0004' || businessId === 'biz-swift-0005';
  items.forEach(([name, gcat, gsubIndex, price, kind], i) => {
    const id = `lst-${b.subdomain.split('-')[0]}-${pad(i + 1)}`;
    const itemType = kind === 'PRODUCT' || !services ? 'PRODUCT' : 'SERVICE';
    const pricing = kind === 'PACKAGES_TIER' || kind === 'QUOTE_BASED' ? kind : 'FIXED';
    listings.push({
      id, business_id: businessId, item_type: itemType, pricing_model: pricing, name, description: `${name} by ${b.name}.`,
      category_id: `cat-${b.subdomain}-main`, subcategory_id: null, global_category_id: gcat, global_subcategory_id: gsub(gcat, gsubIndex),
      packages: pricing === 'PACKAGES_TIER' ? [{ name: 'Basic', description: 'The essentials', price },
        { name: 'Standard', description: 'The usual choice', price: Math.round(price * 1.6) },
        { name: 'Premium', description: 'Everything included', price: Math.round(price * 2.5) }] : null,
      brand: itemType === 'PRODUCT' ? b.name.split(' ')[0] : null, model: null, barcode: null,
      service_location: itemType === 'SERVICE' ? b.branches[0][3] : null, rejection_reason: null,
      cost_price: Math.round(price * 0.6), selling_price: price, wholesale_price: null, affiliate_price: i % 3 === 0 ? Math.round(price * 0.05) : null,
      duration_minutes: itemType === 'SERVICE' ? 60 + 30 * (i % 4) : null,
      total_quantity_bought: itemType === 'PRODUCT' ? 20 + i * 3 : 0, total_sold_so_far: (i * 7) % 30, is_public: true, approval_status: 'APPROVED',
      media_urls: [pic(id)],
      store_stocks: itemType === 'PRODUCT' ? [{ location_id: b.branches[0][0], quantity: 20 + i * 3 - ((i * 7) % 30) > 0 ? 20 + i * 3 - ((i * 7) % 30) : 0, is_available: true }] : null,
      average_rating: i % 4 === 3 ? null : 4 + (i % 3) * 0.3, reviews_count: i % 4 === 3 ? 0 : i + 2,
      deleted_at: null, created_at: `@-${50 - i * 3}d 1${i % 10}:00`, updated_at: `@-${20 - i}d 12:00`,
    });
  });
}

// --- Suppliers, ledger, customers, quotes ----------------------------------

const suppliers = [
  ['sup-gl-0001', null, 'Ogun Farms Cooperative', 'orders@ogunfarms.test', '+2348021110001', 'Abeokuta, Ogun'],
  ['sup-gl-0002', 'biz-harbor-0002', 'Harbor Hardware', 'hello@harbor-hardware.test', '+2348030000003', 'Surulere, Lagos'],
  ['sup-gl-0003', null, 'Kano Grains Ltd', 'sales@kanograins.test', '+2348021110003', 'Kano'],
  ['sup-gl-0004', null, 'Delta Oils', 'info@deltaoils.test', null, null],
].map(([id, supplierBusinessId, name, email, phone, address], i) => ({
  id, business_id: 'biz-greenleaf-0001', supplier_business_id: supplierBusinessId, name, email, phone, address,
  deleted_at: null, created_at: `@-80d 1${i}:00`, updated_at: `@-${15 - i}d 1${i}:00`,
}));
// One update time written with an offset.
suppliers[1].updated_at = '@-14d 11:00 +01:00';
suppliers.push({ id: 'sup-gl-0005', business_id: 'biz-greenleaf-0001', supplier_business_id: null, name: 'Closed Supplier',
  email: null, phone: null, address: null, deleted_at: '@-3d 10:00', created_at: '@-80d 10:00', updated_at: '@-3d 10:00' });

// Ledger unit costs are in major units (the listings' cost prices are minor
// units), as the app records a restock.
const inventoryLedger = [];
listings.filter((l) => l.business_id === 'biz-greenleaf-0001' && l.item_type === 'PRODUCT').slice(0, 12).forEach((l, i) => {
  inventoryLedger.push({ id: `led-gl-${pad(i * 2 + 1)}`, business_id: l.business_id, listing_id: l.id, supplier_id: suppliers[i % 3].id,
    staff_id: 'stf-greenleaf-stock', quantity_delta: 30, unit_cost_price: l.cost_price / 100, type: 'RESTOCK', notes: 'Weekly delivery',
    idempotency_key: `seed-restock-${l.id}`, created_at: `@-${20 - i}d 07:30` });
  if (i % 4 === 1) {
    inventoryLedger.push({ id: `led-gl-${pad(i * 2 + 2)}`, business_id: l.business_id, listing_id: l.id, supplier_id: null,
      staff_id: 'stf-greenleaf-stock', quantity_delta: -2, unit_cost_price: null, type: 'ADJUSTMENT', notes: 'Damaged in storage',
      idempotency_key: `seed-adjust-${l.id}`, created_at: `@-${18 - i}d 17:00` });
  }
});

const CUSTOMERS = [['Ngozi Adeyemi', '+2348061230001', 'ngozi@example.test'], ['Emeka Obi', '+2348061230002', null],
  ['Halima Bello', '+2348061230003', 'halima@example.test'], ['Kunle Ajayi', null, 'kunle@example.test'], ['Aisha Musa', '+2348061230005', null]];
const businessCustomers = CUSTOMERS.map(([name, phone, email], i) => ({
  id: `cus-gl-${pad(i + 1)}`, business_id: 'biz-greenleaf-0001', user_id: i === 0 ? 'usr-buyer-0001' : '', name, email,
  phone_number: phone, address: i % 2 ? null : 'Lekki, Lagos', total_spent: 0, voucher_code: i === 2 ? 'GLV-HALIMA' : null,
  voucher_balance: i === 2 ? 50000 : 0, last_purchase_date: null, created_at: `@-${40 - i * 5}d 12:00`, updated_at: `@-${10 - i}d 12:00`,
}));
businessCustomers[0].name = 'Ada Okafor';
businessCustomers[0].email = 'buyer@tradvale.test';

const quotes = [
  { id: 'quo-0001', business_id: 'biz-bloom-0004', listing_id: 'lst-bloom-0006', user_id: 'usr-buyer-0001', status: 'PENDING', created_at: '@-1d 10:00' },
  { id: 'quo-0002', business_id: 'biz-greenleaf-0001', listing_id: 'lst-gl-0019', user_id: 'usr-buyer-0001', status: 'PENDING', created_at: '@-2d 10:00' },
  { id: 'quo-0003', business_id: 'biz-greenleaf-0001', listing_id: 'lst-gl-0019', user_id: 'usr-buyer-0001', status: 'ANSWERED', created_at: '@-9d 10:00' },
];

// --- A month of sales (the sales window's sub-orders) ----------------------

const sales = [];
const glProducts = listings.filter((l) => l.business_id === 'biz-greenleaf-0001' && l.item_type === 'PRODUCT' && l.approval_status === 'APPROVED' && !l.deleted_at);
for (let day = 29; day >= 0; day--) {
  const perDay = day === 0 ? 3 : 1 + (day % 2);
  for (let k = 0; k < perDay; k++) {
    const seq = sales.length + 1;
    const orderId = `ord-gl-${pad(seq)}`;
    const subId = `sub-gl-${pad(seq)}`;
    // Today's sales lie minutes before the state is built, never later.
    const at = day === 0 ? `@now-${5 + k * 10}m` : `@-${day}d ${pad(9 + k * 3, 2)}:${pad((seq * 13) % 60, 2)}`;
    const lines = [glProducts[seq % glProducts.length], glProducts[(seq * 3 + 1) % glProducts.length]].map((l, j) => ({
      id: `itm-gl-${pad(seq)}-${j + 1}`, sub_order_id: subId, listing_id: l.id, package_name: l.name, unit_price: l.selling_price, quantity: 1 + ((seq + j) % 3),
    }));
    const subtotal = lines.reduce((sum, line) => sum + line.unit_price * line.quantity, 0);
    const isPos = seq % 3 !== 0;
    const status = day === 0 && k === 2 ? 'PROCESSING' : day < 3 && !isPos ? 'SHIPPED' : 'COMPLETED';
    sales.push({
      id: subId, order_id: orderId, business_id: 'biz-greenleaf-0001', order_num: `GL-${pad(seq, 5)}`, status, subtotal,
      business_customer_id: seq % 4 === 0 ? businessCustomers[seq % 5].id : null, applied_voucher: null,
      affiliate_code: seq % 5 === 0 ? 'REP-GREENLEAF' : null, location_id: seq % 2 ? 'br-greenleaf-lekki' : 'br-greenleaf-ikeja',
      created_at: at,
      order: { id: orderId, order_num: `GL-${pad(seq, 5)}`, user_id: isPos ? '' : 'usr-buyer-0001', total_amount: subtotal, status,
        payment_method: isPos ? 'CASH' : 'CARD', payment_status: 'PAID', checkout_currency: 'NGN', created_at: at },
      items: lines,
    });
  }
}
// One sale older than the window, which a pull of the last 30 days leaves out.
sales.unshift({ id: 'sub-gl-old', order_id: 'ord-gl-old', business_id: 'biz-greenleaf-0001', order_num: 'GL-00000', status: 'COMPLETED',
  subtotal: 120000, business_customer_id: null, applied_voucher: null, affiliate_code: null, location_id: 'br-greenleaf-lekki', created_at: '@-45d 10:00',
  order: { id: 'ord-gl-old', order_num: 'GL-00000', user_id: '', total_amount: 120000, status: 'COMPLETED', payment_method: 'CASH', payment_status: 'PAID', checkout_currency: 'NGN', created_at: '@-45d 10:00' },
  items: [{ id: 'itm-gl-old-1', sub_order_id: 'sub-gl-old', listing_id: 'lst-gl-0001', package_name: 'Roma Tomatoes (1 kg)', unit_price: 120000, quantity: 1 }] });

// --- Advertising -----------------------------------------------------------

const adCampaigns = [
  ['cmp-0001', 'lst-gl-0010', 'sponsored'], ['cmp-0002', 'lst-harbor-0001', 'sponsored'], ['cmp-0003', 'lst-kente-0001', 'sponsored'],
  ['cmp-0004', 'lst-bloom-0001', 'sponsored'], ['cmp-0005', 'lst-swift-0003', 'sponsored'],
  ['cmp-0101', 'lst-kente-0003', 'featured'], ['cmp-0102', 'lst-swift-0001', 'featured'], ['cmp-0103', 'lst-gl-0015', 'featured'],
].map(([id, listingId, kind]) => ({
  id, listing_id: listingId, kind, is_active: true, clicks: 0,
  banner_image_url: kind === 'featured' ? `/media/pictures/banner-ad-${id}.svg` : null,
}));

const currencies = [['NGN', 'Nigerian Naira', '₦'], ['GHS', 'Ghanaian Cedi', 'GH₵'], ['KES', 'Kenyan Shilling', 'KSh'],
  ['USD', 'US Dollar', '$'], ['GBP', 'British Pound', '£'], ['EUR', 'Euro', '€']].map(([code, name, symbol]) => ({ code, name, symbol }));

// The catalogue's additions: the slug and item type of each global
// category and the slug of each subcategory, which the listing editor's type
// filter and the app's local copy of the tree need.
function addCatalogueSeed() {
  const TYPES = {
    'gcat-groceries': 'PRODUCT', 'gcat-electronics': 'PRODUCT', 'gcat-fashion': 'PRODUCT', 'gcat-home': 'BOTH',
    'gcat-beauty': 'BOTH', 'gcat-hardware': 'PRODUCT', 'gcat-health': 'BOTH', 'gcat-logistics': 'SERVICE',
    'gcat-pro-services': 'SERVICE',
  };
  const slug = (name) => name.toLowerCase().replace(/[^a-z0-9]+/g, '-');
  for (const category of globalCategories) {
    category.slug = slug(category.name);
    category.type = TYPES[category.id] || 'BOTH';
    for (const sub of category.subcategories) sub.slug = slug(sub.name);
  }
}
addCatalogueSeed();

// --- Business settings samples (Harbor Hardware) ---------------------------
// Two branches with their place and pin (one main), and staff in the four
// roles with accepted, pending and rejected invitations and an inactive member.
function addSettingsSamples() {
  const surulere = locations.find((l) => l.id === 'br-harbor-surulere');
  Object.assign(surulere, { country_id: 161, state_id: 306, city_id: 76823, is_default: true });
  locations.push({ id: 'br-harbor-ikeja', business_id: 'biz-harbor-0002', name: 'Ikeja Depot', address: '8 Oba Akran Ave, Ikeja, Lagos',
    phone: '+2348030000007', city: 'Ikeja', state: 'Lagos', country: 'Nigeria', country_id: 161, state_id: 306, city_id: 76817,
    latitude: 6.6055, longitude: 3.3489, is_primary: false, is_default: false, deleted_at: null,
    created_at: '@-45d 08:00', updated_at: '@-45d 08:00' });
  const harbor = businessSettings.find((b) => b.id === 'biz-harbor-0002');
  Object.assign(harbor, { vat_percentage: 7.5, label_width_mm: 40, enable_vouchers: true, voucher_profit_spend_amount: 50000,
    voucher_reward_amount: 500, voucher_max_usage_percentage: 50, operating_hours: 'Mon-Sat 8:00-18:00',
    social_links: { facebook: 'https://facebook.com/harborhardware', instagram: 'https://instagram.com/harbor-hardware',
      twitter: '', linkedin: '' } });
  staff.find((m) => m.id === 'stf-harbor-owner').permissions = ['pos', 'inventory', 'suppliers', 'sales', 'salesrep', 'quotes', 'settings'];
  staff.find((m) => m.id === 'stf-harbor-buyer').permissions = ['salesrep', 'quotes'];
  staff.find((m) => m.id === 'stf-harbor-salesrep').permissions = ['pos', 'quotes'];
  const invite = (id, role, inviteStatus, name, email, permissions) => ({
    id, user_id: '', business_id: 'biz-harbor-0002', role, permissions, invite_status: inviteStatus, is_active: false,
    affiliate_code: null, branch_id: null, user_name: name, user_email: email, user_phone: '',
    deleted_at: null, created_at: '@-5d 10:00', updated_at: '@-5d 10:00' });
  staff.push(invite('stf-harbor-stock-invite', 'INVENTORY_MANAGER', 'PENDING', 'Ngozi Okafor', 'ngozi@tradvale.test', ['inventory', 'suppliers']));
  staff.push(invite('stf-harbor-cashier-refused', 'CASHIER', 'REJECTED', 'Tunde Bakare', 'tunde@tradvale.test', ['pos', 'quotes']));
}
addSettingsSamples();

// The counter sale's sample data: every Greenleaf listing carries a real
// EAN-13 code (check digit included), one product sells below its cost, the
// deleted listing keeps the code a live one now uses, vouchers may pay half a
// sale, and two customers hold vouchers.
function counterSaleSamples() {
  const ean13 = (body12) => {
    const sum = [...body12].reduce((acc, digit, i) => acc + Number(digit) * (i % 2 ? 3 : 1), 0);
    return body12 + String((10 - (sum % 10)) % 10);
  };
  const greenleaf = listings.filter((l) => l.business_id === 'biz-greenleaf-0001');
  greenleaf.forEach((listing, i) => { listing.barcode = ean13(`615000000${pad(i + 1, 3)}`); });
  const cucumbers = greenleaf[6];
  cucumbers.cost_price = Math.round(cucumbers.selling_price * 1.1);
  const deleted = greenleaf.find((l) => l.deleted_at);
  const live = greenleaf.find((l) => !l.deleted_at && l.id !== deleted.id && l.approval_status === 'APPROVED' && l.item_type === 'PRODUCT' && l.id > deleted.id)
    || greenleaf[0];
  deleted.barcode = live.barcode;
  Object.assign(businessSettings.find((s) => s.id === 'biz-greenleaf-0001'), { enable_vouchers: true, voucher_max_usage_percentage: 50 });
  const emeka = businessCustomers.find((c) => c.id === 'cus-gl-0002');
  emeka.voucher_code = 'GLV-EMEKA';
  emeka.voucher_balance = 20000;
}
counterSaleSamples();

// Sales representatives and their payouts (Greenleaf): two owed commission
// (the account's own from the month's sales, Bisi's from older ones), one
// owed nothing, one inactive; sales reaching back 60
// days with and without affiliate codes; customers with a last purchase; and
// the business wallet the payouts are debited from.
function salesRepSamples() {
  const rep = (id, name, email, code, active) => ({ id, user_id: '', business_id: 'biz-greenleaf-0001', role: 'SALES_REP',
    permissions: [], invite_status: 'ACCEPTED', is_active: active, affiliate_code: code, branch_id: null, user_name: name,
    user_email: email, user_phone: '', deleted_at: null, created_at: '@-80d 09:00', updated_at: '@-20d 09:00' });
  staff.push(rep('stf-greenleaf-rep-bisi', 'Bisi Adeyemi', 'bisi@tradvale.test', 'REP-GLBISI', true));
  staff.push(rep('stf-greenleaf-rep-ife', 'Ife Nwosu', 'ife@tradvale.test', 'REP-GLIFE', true));
  staff.push(rep('stf-greenleaf-rep-sade', 'Sade Olatunji', 'sade@tradvale.test', 'REP-GLSADE', false));
  businesses.find((b) => b.id === 'biz-greenleaf-0001').wallet_balance = 500000000;
  const withCommission = glProducts.filter((l) => typeof l.affiliate_price === 'number');
  for (let day = 59, n = 1; day >= 31; day -= 4, n++) {
    const subId = `sub-gl-past-${pad(n)}`;
    const orderId = `ord-gl-past-${pad(n)}`;
    const listing = n % 2 ? withCommission[n % withCommission.length] : glProducts[n % glProducts.length];
    const quantity = 1 + (n % 2);
    const at = `@-${day}d 11:30`;
    const subtotal = listing.selling_price * quantity;
    sales.push({ id: subId, order_id: orderId, business_id: 'biz-greenleaf-0001', order_num: `GL-P${pad(n, 4)}`, status: 'COMPLETED',
      subtotal, business_customer_id: n % 3 === 0 ? businessCustomers[1].id : null, applied_voucher: null,
      affiliate_code: [null, 'REP-GLBISI', null, 'REP-GREENLEAF'][n % 4], location_id: 'br-greenleaf-lekki', created_at: at,
      order: { id: orderId, order_num: `GL-P${pad(n, 4)}`, user_id: '', total_amount: subtotal, status: 'COMPLETED',
        payment_method: 'CASH', payment_status: 'PAID', checkout_currency: 'NGN', created_at: at },
      items: [{ id: `itm-gl-past-${pad(n)}-1`, sub_order_id: subId, listing_id: listing.id, package_name: listing.name,
        unit_price: listing.selling_price, quantity }] });
  }
  businessCustomers[1].last_purchase_date = '@-3d 15:20';
  businessCustomers[2].last_purchase_date = '@-12d 10:05';
}
salesRepSamples();

write('global_categories', globalCategories);
write('businesses', businesses);
write('locations', locations);
write('business_settings', businessSettings);
write('staff', staff);
write('categories', categories);
write('subcategories', subcategories);
write('listings', listings);
write('suppliers', suppliers);
write('inventory_ledger', inventoryLedger);
write('business_customers', businessCustomers);
write('quotes', quotes);
write('sales', sales);
write('ad_campaigns', adCampaigns);
write('currencies', currencies);
process.stdout.write(`wrote ${listings.length} listings, ${sales.length} sales into ${out}\n`);

// Greenleaf's own campaigns and its ad credit, for the campaigns tab. They
// stay out of the marketplace's sponsored feed (is_active false), whose
// samples are counted by its own tests; campaigns launched later join it.
function adCampaignSamples() {
  const own = [
    ['cmp-gl-own-1', 'lst-gl-0002', 'sponsored', 'ACTIVE', 1840, 37, 925, 25, 2000, '@-6d 09:30'],
    ['cmp-gl-own-2', 'lst-gl-0005', 'featured', 'PAUSED', 620, 12, null, 40, 5000, '@-20d 14:05'],
    ['cmp-gl-own-3', 'lst-gl-0008', 'sponsored', 'COMPLETED', 5300, 141, 3525, 25, 1500, '@-45d 08:00'],
  ];
  for (const [id, listing, kind, status, impressions, clicks, spend, bid, budget, at] of own) {
    adCampaigns.push({
      id, listing_id: listing, business_id: 'biz-greenleaf-0001', kind, is_active: false, status,
      impressions, clicks, ...(spend === null ? {} : { spend_cents: spend }), bid_amount: bid, daily_budget: budget,
      banner_image_url: null, created_at: at,
    });
  }
  write('ad_campaigns', adCampaigns);
  write('ad_credit', { 'biz-greenleaf-0001': 750000 });
}
adCampaignSamples();

// The listing page's and the storefront's samples: a hardware product sold in
// packages, a bridal service asked for by quote, a kaftan with five pictures
// and reviews, and a plain store without rating, verification, phone or
// e-mail whose only social links are a script address and a real one, and
// which has nothing on sale yet.
function listingDetailSamples() {
  const byId = (id) => listings.find((l) => l.id === id);
  Object.assign(byId('lst-harbor-0005'), { pricing_model: 'PACKAGES_TIER', packages: [
    { name: '3 m length', description: 'Cut to three metres', price: 250000 },
    { name: '6 m length', description: 'The full pipe', price: 420000 },
    { name: 'Bundle of 5', description: 'Five full pipes', price: 1950000 }] });
  const kaftan = byId('lst-kente-0005');
  kaftan.media_urls = ['0005', '0001', '0002', '0003', '0004'].map((n) => pic(`lst-kente-${n}`));
  kaftan._reviews = [
    { user_name: 'Ngozi A.', rating: 5, comment: 'Beautiful stitching, fits well.', created_at: '@-6d 14:00' },
    { user_name: 'Emeka O.', rating: 3.5, comment: 'Good cloth, delivery took a while.', created_at: '@-3d 09:30' },
    null];
  kaftan._reviews[2] = { comment: '', created_at: '@-1d 18:00' };
  kaftan.reviews_count = 3;
  kaftan.average_rating = 4.2;
  Object.assign(byId('lst-bloom-0006'), { description: 'Make-up for the bride and her party, quoted on request.' });

  const plain = { id: 'biz-plain-0006', name: 'Plain Pantry', subdomain: 'plain-pantry', business_code: 'PLP-6006',
    description: '', owner_id: 'usr-owner-0001', default_currency: 'NGN', logo_url: '', banner_url: '', kyc_status: 'PENDING' };
  businesses.push(plain);
  locations.push({ id: 'br-plain-yaba', business_id: plain.id, name: 'Yaba', address: '', phone: '', city: 'Lagos', state: 'Lagos',
    country: 'Nigeria', latitude: 6.5158, longitude: 3.3898, is_primary: true, deleted_at: null, created_at: '@-20d 08:00', updated_at: '@-20d 08:00' });
  businessSettings.push({ id: plain.id, name: plain.name, subdomain: plain.subdomain, description: '', default_currency: 'NGN',
    social_links: { facebook: 'javascript:alert(1)', instagram: '', twitter: '', linkedin: 'https://www.linkedin.com/company/plain-pantry' },
    created_at: '@-20d 08:00', updated_at: '@-20d 08:00', deleted_at: null });
  for (const name of ['businesses', 'locations', 'business_settings', 'categories', 'listings']) {
    write(name, { businesses, locations, business_settings: businessSettings, categories, listings }[name]);
  }
}
listingDetailSamples();

// --- Buyer orders -----------------------------------------------------------
// The sample buyer's orders, one sub-order per store, in every state a
// sub-order goes through (see src/routes/orders.js for the model), and the
// voucher code each sample store accepts at checkout. Some times are written
// without a zone, as the backend sometimes sends them.
function buyerOrderSamples() {
  const listingById = (id) => listings.find((l) => l.id === id);
  const businessName = (id) => businesses.find((b) => b.id === id).name;
  const vatOf = (id) => Number(businessSettings.find((s) => s.id === id).vat_percentage) || 0;
  const round = (x) => Math.sign(x) * Math.round(Math.abs(x));
  const event = (type, actor, description, at, extra = {}) => ({
    id: `evt-${type.toLowerCase()}-${at.replace(/[^0-9a-z]/gi, '')}`, event_type: type, actor_type: actor,
    actor_name: extra.actor_name || null, description, metadata: extra.metadata || {}, created_at: at,
  });
  const orders = [];
  let pinSeed = 4821;

  // lines: [listingId, quantity, { quote }]; s: the sub-order's own keys.
  function sub(orderNum, index, lines, s) {
    const businessId = listingById(lines[0][0]).business_id;
    const items = lines.map(([id, quantity, extra = {}], i) => {
      const listing = listingById(id);
      const unit = extra.price || listing.selling_price;
      const item = {
        id: `itm-${orderNum}-${index}-${i + 1}`, listing_id: id, listing_name: listing.name, quantity,
        unit_price_at_sale: unit, line_total: unit * quantity, media_url: listing.media_urls[0], reviewed: Boolean(extra.reviewed),
      };
      if (extra.quote) item.quote_details = extra.quote;
      return item;
    });
    // As the checkout prices it: the voucher comes off the items' subtotal,
    // VAT and fees are taken on what is left.
    const subtotal = items.reduce((sum, i) => sum + i.line_total, 0);
    const { voucher, noCurrency, ...own } = s;
    const discount = voucher ? Math.min(subtotal, voucher.percent ? round((subtotal * voucher.percent) / 100) : voucher.amount) : 0;
    const taxable = subtotal - discount;
    const businessVat = round((taxable * vatOf(businessId)) / 100);
    const serviceFee = round(taxable * 0.02);
    const serviceVat = round(serviceFee * 0.075);
    const gatewayFee = round((taxable + businessVat + serviceFee + serviceVat) * 0.015);
    const status = s.status;
    const paid = status !== 'PENDING' && status !== 'CANCELLED';
    pinSeed = (pinSeed * 7 + 13) % 10000;
    const record = {
      id: `sub-${orderNum.toLowerCase()}-${index}`, order_id: `ord-${orderNum.toLowerCase()}`, order_num: `${orderNum}-${index}`,
      business_id: businessId, business_name: businessName(businessId), business_currency: 'NGN', status,
      subtotal, discount, applied_voucher: voucher ? voucher.code : null, business_vat: businessVat, service_fee: serviceFee,
      payment_gateway_fee: gatewayFee, service_vat: serviceVat, total_amount: taxable + businessVat + serviceFee + serviceVat + gatewayFee,
      extension_status: 'NONE', extension_count: 0, delivery_pin: paid ? String(pinSeed).padStart(4, '0') : null,
      items, ...own,
      _timeline: (s._timeline || []).slice().reverse(),
    };
    // Some backends leave the store's currency out: the order's applies.
    if (noCurrency) delete record.business_currency;
    return record;
  }

  function order(orderNum, createdAt, subs) {
    const totals = ['subtotal', 'discount', 'business_vat', 'service_fee', 'payment_gateway_fee', 'service_vat', 'total_amount'];
    const o = {
      id: `ord-${orderNum.toLowerCase()}`, order_num: orderNum, user_id: 'usr-buyer-0001',
      status: subs.every((x) => x.status === 'PENDING') ? 'PENDING' : subs.every((x) => x.status === 'CANCELLED') ? 'CANCELLED' : 'PAID',
      payment_gateway: 'flutterwave', checkout_currency: 'NGN', created_at: createdAt, updated_at: createdAt, sub_orders: subs,
    };
    o.payment_status = o.status === 'PENDING' ? 'PENDING' : o.status === 'CANCELLED' ? 'CANCELLED' : 'PAID';
    for (const key of totals) o[key] = subs.reduce((sum, x) => sum + x[key], 0);
    orders.push(o);
  }

  const placed = (at) => event('ORDER_PLACED', 'BUYER', 'Order placed by the buyer.', at, { actor_name: 'Ada Okafor' });
  const paidEv = (at) => event('ORDER_PAID', 'SYSTEM', 'Payment received by card.', at);
  const shipped = (at) => event('ORDER_SHIPPED', 'SELLER', 'The store marked the order as in transit.', at);
  const received = (at) => event('RECEIPT_CONFIRMED', 'BUYER', 'The buyer confirmed receipt of the order.', at, { actor_name: 'Ada Okafor' });
  const completed = (at) => event('ORDER_COMPLETED', 'SYSTEM', 'Funds released to the store.', at);

  // Unpaid orders, payable from the sub-order screen.
  order('ORD-0001', '@-0d 08:10', [
    sub('ORD-0001', 1, [['lst-gl-0001', 2], ['lst-gl-0011', 1]], { status: 'PENDING', created_at: '@-0d 08:10', updated_at: '@-0d 08:10', _timeline: [placed('@-0d 08:10')] }),
    sub('ORD-0001', 2, [['lst-harbor-0003', 1]], { status: 'PENDING', created_at: '@-0d 08:10', updated_at: '@-0d 08:10', _timeline: [placed('@-0d 08:10')] }),
  ]);
  order('ORD-0002', '@-1d 18:45 local', [
    sub('ORD-0002', 1, [['lst-kente-0004', 1]], { status: 'PENDING', created_at: '@-1d 18:45 local', updated_at: '@-1d 18:45 local', _timeline: [placed('@-1d 18:45 local')] }),
  ]);
  // Paid: protection running, one close to its end, one without a deadline.
  order('ORD-0003', '@-2d 09:00', [
    sub('ORD-0003', 1, [['lst-gl-0015', 1]], { status: 'PAID', auto_confirm_at: '@+3d 09:00', created_at: '@-2d 09:00', updated_at: '@-2d 09:05', _timeline: [placed('@-2d 09:00'), paidEv('@-2d 09:05')] }),
    sub('ORD-0003', 2, [['lst-harbor-0007', 2]], { status: 'PAID', auto_confirm_at: '@now+20h', created_at: '@-2d 09:00', updated_at: '@-2d 09:05', _timeline: [placed('@-2d 09:00'), paidEv('@-2d 09:05')] }),
    sub('ORD-0003', 3, [['lst-kente-0010', 1]], { status: 'PAID', created_at: '@-2d 09:00', updated_at: '@-2d 09:05', _timeline: [placed('@-2d 09:00'), paidEv('@-2d 09:05')] }),
  ]);
  order('ORD-0004', '@-1d 11:20', [
    sub('ORD-0004', 1, [['lst-harbor-0006', 1]], { status: 'PAID', auto_confirm_at: '@+6d 11:25 local', created_at: '@-1d 11:20 local', updated_at: '@-1d 11:25 local', _timeline: [placed('@-1d 11:20 local'), paidEv('@-1d 11:25 local')] }),
  ]);
  // Shipped: extensions used up, one pending, a plain one to confirm.
  order('ORD-0005', '@-6d 14:00', [
    sub('ORD-0005', 1, [['lst-harbor-0004', 3]], {
      status: 'SHIPPED', auto_confirm_at: '@+4d 14:00', extension_status: 'ACCEPTED', extension_count: 2, requested_extension_days: 3,
      created_at: '@-6d 14:00', updated_at: '@-2d 10:00',
      _timeline: [placed('@-6d 14:00'), paidEv('@-6d 14:02'), shipped('@-5d 09:00'),
        event('EXTENSION_REQUESTED', 'BUYER', 'The buyer asked for 2 more days of delivery time.', '@-4d 10:00', { actor_name: 'Ada Okafor' }),
        event('EXTENSION_ACCEPTED', 'SELLER', 'The store granted 2 more days.', '@-4d 12:00', { actor_name: 'Harbor Hardware' }),
        event('EXTENSION_2_REQUESTED', 'BUYER', 'The buyer asked for 3 more days of delivery time.', '@-2d 09:00', { actor_name: 'Ada Okafor' }),
        event('EXTENSION_AUTO_ACCEPTED', 'SYSTEM', 'The request was granted automatically.', '@-2d 10:00')],
    }),
    sub('ORD-0005', 2, [['lst-gl-0005', 1]], {
      status: 'SHIPPED', auto_confirm_at: '@+1d 14:00', extension_status: 'PENDING', extension_count: 1, requested_extension_days: 5,
      created_at: '@-6d 14:00', updated_at: '@-1d 08:00',
      _timeline: [placed('@-6d 14:00'), paidEv('@-6d 14:02'), shipped('@-5d 12:00'),
        event('EXTENSION_REQUESTED', 'BUYER', 'The buyer asked for 5 more days of delivery time.', '@-1d 08:00', { actor_name: 'Ada Okafor' })],
    }),
  ]);
  order('ORD-0006', '@-3d 16:30', [
    sub('ORD-0006', 1, [['lst-kente-0002', 1], ['lst-kente-0009', 2]], { status: 'SHIPPED', auto_confirm_at: '@+2d 16:30', created_at: '@-3d 16:30', updated_at: '@-2d 10:00', _timeline: [placed('@-3d 16:30'), paidEv('@-3d 16:31'), shipped('@-2d 10:00')] }),
  ]);
  // Delivered: no release time (one with its delivery time, one with neither).
  order('ORD-0007', '@-4d 10:00', [
    sub('ORD-0007', 1, [['lst-gl-0009', 1]], { status: 'DELIVERED', delivered_at: '@-1d 15:00 local', created_at: '@-4d 10:00', updated_at: '@-1d 15:00', _timeline: [placed('@-4d 10:00'), paidEv('@-4d 10:01'), shipped('@-3d 09:00'), event('PIN_VERIFIED', 'SELLER', 'Delivery PIN verified by the store.', '@-1d 15:00 local', { actor_name: 'Greenleaf Grocers' })] }),
    sub('ORD-0007', 2, [['lst-harbor-0008', 1]], { status: 'DELIVERED', delivered_at: '@-1d 17:30', created_at: '@-4d 10:00', _timeline: [placed('@-4d 10:00'), paidEv('@-4d 10:01'), shipped('@-3d 11:00'), event('PIN_VERIFIED', 'SELLER', 'Delivery PIN verified by the store.', '@-1d 17:30', { actor_name: 'Harbor Hardware' })] }),
  ]);
  order('ORD-0008', '@-5d 12:00', [
    sub('ORD-0008', 1, [['lst-kente-0006', 1], ['lst-kente-0007', 1]], { status: 'DELIVERED', auto_complete_at: '@+2d 12:00', delivered_at: '@-1d 12:00', created_at: '@-5d 12:00', updated_at: '@-1d 12:00', _timeline: [placed('@-5d 12:00'), paidEv('@-5d 12:01'), shipped('@-4d 09:00'), received('@-1d 12:00')] }),
  ]);
  // Completed, one item already reviewed.
  order('ORD-0009', '@-14d 10:00', [
    sub('ORD-0009', 1, [['lst-gl-0012', 2, { reviewed: true }], ['lst-gl-0014', 1]], { status: 'COMPLETED', delivered_at: '@-10d 10:00', auto_complete_at: '@-7d 10:00', created_at: '@-14d 10:00', updated_at: '@-7d 10:00', _timeline: [placed('@-14d 10:00'), paidEv('@-14d 10:02'), shipped('@-12d 10:00'), received('@-10d 10:00'), event('AUTO_COMPLETED', 'SYSTEM', 'Funds released to the store.', '@-7d 10:00')] }),
    sub('ORD-0009', 2, [['lst-harbor-0010', 1]], { voucher: { code: 'HARBOR500', amount: 50000 }, status: 'COMPLETED', delivered_at: '@-11d 10:00', auto_complete_at: '@-8d 10:00', created_at: '@-14d 10:00', updated_at: '@-8d 10:00', _timeline: [placed('@-14d 10:00'), paidEv('@-14d 10:02'), shipped('@-13d 10:00'), received('@-11d 10:00'), completed('@-8d 10:00')] }),
  ]);
  order('ORD-0010', '@-9d 13:00', [
    sub('ORD-0010', 1, [['lst-bloom-0008', 3]], { status: 'CANCELLED', created_at: '@-9d 13:00', updated_at: '@-8d 13:00', _timeline: [placed('@-9d 13:00'), event('ORDER_CANCELLED', 'SYSTEM', 'Not paid in time: the order was cancelled.', '@-8d 13:00')] }),
  ]);
  // Disputed: waiting for the seller, and lost by the buyer (the disputes
  // and their timeline events come from disputeSamples below).
  order('ORD-0011', '@-3d 08:00', [
    sub('ORD-0011', 1, [['lst-harbor-0009', 1]], {
      status: 'PAID', auto_confirm_at: '@+2d 08:00', created_at: '@-3d 08:00', updated_at: '@-1d 09:00',
      _timeline: [placed('@-3d 08:00'), paidEv('@-3d 08:02')],
    }),
  ]);
  order('ORD-0012', '@-8d 10:00', [
    sub('ORD-0012', 1, [['lst-kente-0005', 1]], {
      status: 'DELIVERED', auto_complete_at: '@+1d 10:00', delivered_at: '@-5d 10:00', created_at: '@-8d 10:00', updated_at: '@-1d 10:00',
      _timeline: [placed('@-8d 10:00'), paidEv('@-8d 10:01'), shipped('@-7d 10:00'), received('@-5d 10:00')],
    }),
  ]);
  // A service bought on a quote.
  order('ORD-0013', '@-2d 15:00', [
    sub('ORD-0013', 1, [['lst-bloom-0006', 1, { price: 4500000, quote: { quote_id: 'quo-0099', customer_notes: 'Bridal make-up for 3 people on Saturday morning.', seller_reply: 'Includes trial session and travel within Lagos.' } }]], { status: 'SHIPPED', auto_confirm_at: '@+5d 15:00', created_at: '@-2d 15:00', updated_at: '@-1d 15:00', _timeline: [placed('@-2d 15:00'), paidEv('@-2d 15:02'), shipped('@-1d 15:00')] }),
  ]);
  order('ORD-0014', '@-20d 10:00', [
    sub('ORD-0014', 1, [['lst-gl-0017', 1]], {
      voucher: { code: 'GREEN10', percent: 10 }, status: 'COMPLETED', delivered_at: '@-17d 10:00', auto_complete_at: '@-14d 10:00', created_at: '@-20d 10:00', updated_at: '@-12d 10:00',
      _timeline: [placed('@-20d 10:00'), paidEv('@-20d 10:01'), received('@-17d 10:00'), completed('@-12d 10:00')],
    }),
    sub('ORD-0014', 2, [['lst-bloom-0007', 2]], { status: 'COMPLETED', delivered_at: '@-17d 11:00', auto_complete_at: '@-14d 11:00', created_at: '@-20d 10:00', updated_at: '@-14d 11:00', _timeline: [placed('@-20d 10:00'), paidEv('@-20d 10:01'), received('@-17d 11:00'), completed('@-14d 11:00')] }),
  ]);
  order('ORD-0015', '@-1d 07:30', [
    sub('ORD-0015', 1, [['lst-harbor-0001', 1]], { status: 'PAID', auto_confirm_at: '@+6d 07:30', created_at: '@-1d 07:30', updated_at: '@-1d 07:32', _timeline: [placed('@-1d 07:30'), paidEv('@-1d 07:32')] }),
  ]);
  order('ORD-0016', '@-11d 10:00', [
    sub('ORD-0016', 1, [['lst-gl-0004', 4]], { status: 'CANCELLED', created_at: '@-11d 10:00', updated_at: '@-10d 10:00', _timeline: [placed('@-11d 10:00'), event('ORDER_CANCELLED', 'SYSTEM', 'Not paid in time: the order was cancelled.', '@-10d 10:00')] }),
    sub('ORD-0016', 2, [['lst-kente-0008', 1]], { noCurrency: true, status: 'CANCELLED', created_at: '@-11d 10:00', updated_at: '@-10d 10:00', _timeline: [placed('@-11d 10:00'), event('ORDER_CANCELLED', 'SYSTEM', 'Not paid in time: the order was cancelled.', '@-10d 10:00')] }),
  ]);

  write('buyer_orders', orders);
  write('store_vouchers', [
    { business_id: 'biz-greenleaf-0001', code: 'GREEN10', percent: 10 },
    { business_id: 'biz-harbor-0002', code: 'HARBOR500', amount: 50000 },
    { business_id: 'biz-kente-0003', code: 'KENTE5', percent: 5 },
    { business_id: 'biz-bloom-0004', code: 'BLOOM15', percent: 15 },
    { business_id: 'biz-swift-0005', code: 'SWIFT1000', amount: 100000 },
  ]);
}
buyerOrderSamples();

// --- Buyer wallets, vouchers, quotes in every status, conversations --------
// Ada (the sample buyer) holds wallets in two currencies with some history,
// two voucher wallets, a quote at each stage, and conversations with two
// stores; Greenleaf also hears from a second customer.
function buyerTradeSamples() {
  const buyer = 'usr-buyer-0001';
  write('buyer_wallets', [
    { id: 'wal-buyer-ngn', user_id: buyer, currency: 'NGN', balance_cents: 2500000, created_at: '@-60d 09:00' },
    { id: 'wal-buyer-usd', user_id: buyer, currency: 'USD', balance_cents: 12550, created_at: '@-20d 09:00' },
  ]);
  const tx = (id, currency, amount, isCredit, description, reference, at) => ({
    id, user_id: buyer, currency, amount, is_credit: isCredit, description, reference, created_at: at });
  write('wallet_transactions', [
    tx('wtx-0001', 'NGN', 3000000, true, 'Wallet funding', 'FLW-TRX-100231', '@-30d 10:15'),
    tx('wtx-0002', 'NGN', 450000, false, 'Order GL-00012', 'ORD-GL-00012', '@-12d 14:02'),
    tx('wtx-0003', 'NGN', 50000, true, 'Refund: damaged tomatoes', '', '@-6d 08:40'),
    tx('wtx-0004', 'NGN', 100000, false, 'Identity check fee', 'KYC-FEE', '@-2d 17:30'),
    tx('wtx-0005', 'USD', 15000, true, 'Wallet funding', 'FLW-TRX-100877', '@-20d 09:05'),
    tx('wtx-0006', 'USD', 2450, false, 'Logo Design deposit', 'ORD-SW-00003', '@-4d 12:00'),
  ]);
  write('voucher_wallets', [
    { id: 'vw-0001', user_id: buyer, business_id: 'biz-greenleaf-0001', voucher_code: 'GLV-ADA', balance: 123456, currency: 'NGN', updated_at: '@-3d 11:00' },
    { id: 'vw-0002', user_id: buyer, business_id: 'biz-harbor-0002', voucher_code: 'HHV-ADA', balance: 5, currency: 'NGN', updated_at: '@-1d 09:30' },
  ]);
  const notes = {
    'quo-0001': 'Bridal make-up for a morning ceremony, two bridesmaids included.',
    'quo-0002': 'Deliveries to Lekki Phase 1 every Saturday for a month.',
    'quo-0003': 'One delivery to Ajah before noon.',
  };
  for (const q of quotes) q.customer_notes = notes[q.id];
  // The old "ANSWERED" sample is a priced reply.
  Object.assign(quotes.find((q) => q.id === 'quo-0003'), { status: 'REPLIED', quoted_price: 420000, seller_reply: 'We can do this by 11 am.' });
  const more = [
    ['quo-0004', 'biz-swift-0005', 'lst-swift-0007', 'QUOTED', 'A logo for my bakery, two rounds of changes.', 3500000, 'Two concepts in five days.', '@-5d 09:00'],
    ['quo-0005', 'biz-swift-0005', 'lst-swift-0006', 'PRICE_QUOTED', 'Deep cleaning of a three-bedroom flat.', 2200000, '', '@-7d 15:00'],
    ['quo-0006', 'biz-bloom-0004', 'lst-bloom-0003', 'ACCEPTED', 'Facial for two on a Saturday.', 2100000, 'Booked for Saturday 10 am.', '@-15d 12:00'],
    ['quo-0007', 'biz-swift-0005', 'lst-swift-0004', 'REJECTED', 'Move a small office across Lagos.', 30000000, 'Price includes packing.', '@-20d 16:00'],
  ];
  for (const [id, businessId, listingId, status, text, price, reply, at] of more) {
    quotes.push({ id, business_id: businessId, listing_id: listingId, user_id: buyer, status, customer_notes: text,
      quoted_price: price, seller_reply: reply, created_at: at });
  }
  write('quotes', quotes);
  write('conversations', [
    { id: 'conv-ada-greenleaf', user_id: buyer, business_id: 'biz-greenleaf-0001', last_message: 'Yes, fresh this morning.', created_at: '@-3d 09:00', updated_at: '@-1d 09:05' },
    { id: 'conv-ada-harbor', user_id: buyer, business_id: 'biz-harbor-0002', last_message: '', created_at: '@-2d 16:00', updated_at: '@-2d 16:00' },
    { id: 'conv-newbie-greenleaf', user_id: 'usr-newbie-0001', business_id: 'biz-greenleaf-0001', last_message: 'Do you deliver to Ikeja?', created_at: '@-1d 07:00', updated_at: '@-0d 00:07' },
  ]);
  write('chat_messages', [
    { id: 'msg-seed-0001', conversation_id: 'conv-ada-greenleaf', sender_type: 'USER', sender_id: buyer, content: 'Are the tomatoes fresh today?', created_at: '@-1d 09:00' },
    { id: 'msg-seed-0002', conversation_id: 'conv-ada-greenleaf', sender_type: 'BUSINESS', sender_id: 'usr-merchant-0001', content: 'Yes, fresh this morning.', created_at: '@-1d 09:05' },
    { id: 'msg-seed-0003', conversation_id: 'conv-newbie-greenleaf', sender_type: 'USER', sender_id: 'usr-newbie-0001', content: 'Do you deliver to Ikeja?', created_at: '@-0d 00:07' },
  ]);
}
buyerTradeSamples();

// --- Business orders --------------------------------------------------------
// What Harbor Hardware's owner answers: quote requests in two currencies
// (one already priced), and sub-orders of the sample buyer in every tab of
// the orders hub (see src/routes/businessOrders.js).
function businessOrderSamples() {
  quotes.push(
    { id: 'quo-0101', business_id: 'biz-harbor-0002', listing_id: 'lst-harbor-0005', listing_name: 'Fence and gate installation',
      user_id: 'usr-buyer-0001', currency: 'NGN', status: 'PENDING',
      customer_notes: 'Chain-link fence, 40 m, with one 3 m sliding gate. Site in Surulere.', created_at: '@-1d 09:30' },
    { id: 'quo-0102', business_id: 'biz-harbor-0002', listing_id: 'lst-harbor-0001', listing_name: 'Workshop tool rental (weekly)',
      user_id: 'usr-buyer-0001', currency: 'USD', status: 'PENDING',
      request_message: 'Drill, grinder and a ladder for one week from Monday.', created_at: '@-2d 16:00' },
    { id: 'quo-0103', business_id: 'biz-harbor-0002', listing_id: 'lst-harbor-0008', listing_name: 'Interior painting (3 rooms)',
      user_id: 'usr-buyer-0001', currency: 'NGN', status: 'REPLIED', quoted_price: 18500000,
      seller_reply: 'Two coats, paint included; 4 working days.', notes: 'Living room and two bedrooms.', created_at: '@-6d 11:00' },
  );
  write('quotes', quotes);

  // Harbor's own sub-orders of the sample buyer, added to the buyer orders
  // written above: a paid one to ship, a shipped one whose PIN starts with
  // 0, a pending extension, a delivered one with its release time and a
  // cancelled one (the others of Harbor come with the buyer's samples).
  const file = path.join(out, 'buyer_orders.json');
  const orders = JSON.parse(fs.readFileSync(file, 'utf8'));
  const harborOrder = (num, createdAt, listingId, quantity, s) => {
    const listing = listings.find((l) => l.id === listingId);
    const unit = listing.selling_price;
    const subtotal = unit * quantity;
    const fee = (percent) => Math.round((subtotal * percent) / 100);
    const sub = {
      id: `sub-${num.toLowerCase()}-1`, order_id: `ord-${num.toLowerCase()}`, order_num: `${num}-1`,
      business_id: 'biz-harbor-0002', business_name: 'Harbor Hardware', business_currency: 'NGN',
      subtotal, discount: 0, applied_voucher: null, transaction_fee: fee(1), business_vat: fee(7.5), service_fee: fee(2),
      payment_gateway_fee: fee(1.5), service_vat: Math.round(fee(2) * 0.075), extension_status: 'NONE', extension_count: 0,
      delivery_pin: null,
      items: [{ id: `itm-${num}-1-1`, listing_id: listingId, listing_name: listing.name, quantity, unit_price_at_sale: unit,
        line_total: subtotal, media_url: listing.media_urls[0], reviewed: false }],
      created_at: createdAt, updated_at: createdAt, ...s,
    };
    sub.total_amount = subtotal + sub.business_vat + sub.service_fee + sub.payment_gateway_fee + sub.service_vat;
    const event = (type, actor, description, at) => ({ id: `evt-${num.toLowerCase()}-${type.toLowerCase()}`, event_type: type,
      actor_type: actor, actor_name: null, description, metadata: {}, created_at: at });
    sub._timeline = (s._events || []).map((e) => event(...e)).reverse();
    delete sub._events;
    orders.push({
      id: sub.order_id, order_num: num, user_id: 'usr-buyer-0001', status: s.status === 'CANCELLED' ? 'CANCELLED' : 'PAID',
      payment_status: s.status === 'CANCELLED' ? 'CANCELLED' : 'PAID', payment_gateway: 'flutterwave', checkout_currency: 'NGN',
      created_at: createdAt, updated_at: createdAt, subtotal, business_vat: sub.business_vat, service_fee: sub.service_fee,
      payment_gateway_fee: sub.payment_gateway_fee, service_vat: sub.service_vat, total_amount: sub.total_amount, sub_orders: [sub],
    });
  };
  const placed = (at) => ['ORDER_PLACED', 'BUYER', 'Order placed by the buyer.', at];
  const paid = (at) => ['ORDER_PAID', 'SYSTEM', 'Payment received by card.', at];
  const shipped = (at) => ['ORDER_SHIPPED', 'SELLER', 'The store marked the order as in transit.', at];
  harborOrder('ORD-0101', '@-1d 09:00', 'lst-harbor-0002', 1, { status: 'PAID', delivery_pin: '5312', auto_confirm_at: '@+4d 09:05',
    _events: [placed('@-1d 09:00'), paid('@-1d 09:05')] });
  harborOrder('ORD-0102', '@-3d 12:00', 'lst-harbor-0004', 4, { status: 'SHIPPED', delivery_pin: '0427', auto_confirm_at: '@+2d 12:05',
    _events: [placed('@-3d 12:00'), paid('@-3d 12:05'), shipped('@-2d 10:00')] });
  harborOrder('ORD-0103', '@-5d 10:00', 'lst-harbor-0005', 2, { status: 'SHIPPED', delivery_pin: '7719', auto_confirm_at: '@+1d 10:05',
    extension_status: 'PENDING', extension_count: 1, requested_extension_days: 5,
    _events: [placed('@-5d 10:00'), paid('@-5d 10:05'), shipped('@-4d 09:00'),
      ['EXTENSION_REQUESTED', 'BUYER', 'The buyer asked for 5 more days of delivery time.', '@-0d 07:30']] });
  harborOrder('ORD-0104', '@-9d 15:00', 'lst-harbor-0006', 1, { status: 'CANCELLED', updated_at: '@-8d 15:00',
    _events: [placed('@-9d 15:00'), ['ORDER_CANCELLED', 'SYSTEM', 'Not paid in time: the order was cancelled.', '@-8d 15:00']] });
  harborOrder('ORD-0105', '@-4d 08:00', 'lst-harbor-0001', 1, { status: 'DELIVERED', delivery_pin: '2286', delivered_at: '@-1d 16:00',
    auto_complete_at: '@+2d 16:00', updated_at: '@-1d 16:00',
    _events: [placed('@-4d 08:00'), paid('@-4d 08:05'), shipped('@-3d 09:00'),
      ['PIN_VERIFIED', 'SELLER', "The seller confirmed delivery with the buyer's PIN.", '@-1d 16:00']] });
  // Disputed, one at each turn a dispute goes through, older than the rest
  // so the other samples keep their places in the lists (the disputes and
  // their events come from disputeSamples below).
  const delivered = (at) => ['PIN_VERIFIED', 'SELLER', "The seller confirmed delivery with the buyer's PIN.", at];
  const disputedOrder = (num, days, listingId, quantity, { later = [], ...s }) => harborOrder(num, `@-${days}d 10:00`, listingId,
    quantity, { ...s, _events: [placed(`@-${days}d 10:00`), paid(`@-${days}d 10:05`), shipped(`@-${days - 1}d 09:00`),
      ...(s.delivered_at ? [delivered(s.delivered_at)] : []), ...later] });
  disputedOrder('ORD-0201', 6, 'lst-harbor-0004', 4, { status: 'SHIPPED', delivery_pin: '3904', auto_confirm_at: '@+1d 10:05' });
  disputedOrder('ORD-0202', 7, 'lst-harbor-0001', 1, { status: 'DELIVERED', delivery_pin: '6150', delivered_at: '@-5d 14:00' });
  disputedOrder('ORD-0203', 8, 'lst-harbor-0002', 1, { status: 'DELIVERED', delivery_pin: '8843', delivered_at: '@-6d 14:00' });
  disputedOrder('ORD-0204', 9, 'lst-harbor-0006', 2, { status: 'DELIVERED', delivery_pin: '1275', delivered_at: '@-7d 14:00' });
  disputedOrder('ORD-0205', 13, 'lst-harbor-0010', 1, { status: 'DELIVERED', delivery_pin: '9021', delivered_at: '@-11d 14:00' });
  disputedOrder('ORD-0206', 16, 'lst-harbor-0007', 3, { status: 'COMPLETED', delivery_pin: '4468', delivered_at: '@-14d 14:00',
    auto_complete_at: '@-6d 10:00', later: [['ORDER_COMPLETED', 'SYSTEM', 'Funds released to the store.', '@-6d 10:00']] });
  disputedOrder('ORD-0207', 12, 'lst-harbor-0008', 2, { status: 'DELIVERED', delivery_pin: '0598', delivered_at: '@-10d 14:00' });
  write('buyer_orders', orders);
}
businessOrderSamples();

// --- Disputes ---------------------------------------------------------------
// The disputes collection behind every sample sub-order's "active_dispute"
// (see src/routes/disputes.js): each row with its turn and both parties'
// evidence, so that a sample dispute takes evidence and escalation as a new
// one does. The turn follows from the history written here (evidence from
// both sides, decision, escalation, resolution); the sub-order gets the
// row's public fields and one timeline event per step.
function disputeSamples() {
  const { publicDispute } = require('../src/routes/disputes');
  const file = path.join(out, 'buyer_orders.json');
  const orders = JSON.parse(fs.readFileSync(file, 'utf8'));
  const subs = orders.flatMap((o) => o.sub_orders);
  const text = (content) => ({ type: 'text', content });

  // evidence: [party, time, text...], the first from the party that opened
  // it; decided: [time, winner, reasoning]; escalated: time (by the loser);
  // resolved: [time, winner or "NONE"].
  const DISPUTES = [
    { id: 'dsp-0001', sub: 'ORD-0011-1', deadline: '@+1d 09:00', evidence: [
      ['BUYER', '@-1d 09:00', 'The hose is 15 m long, not the 20 m the listing promised.']] },
    { id: 'dsp-0002', sub: 'ORD-0012-1', escalation_deadline: '@+2d 10:00', evidence: [
      ['BUYER', '@-4d 10:00', 'The kaftan is a size 12; I ordered a size 10.'],
      ['SELLER', '@-3d 10:00', 'The order line says size 12.', 'The packing photo shows the size 12 label.']],
    decided: ['@-1d 10:00', 'SELLER', 'The size ordered matches the size delivered according to the order line and the packing photo.'] },
    { id: 'dsp-0003', sub: 'ORD-0014-1', escalation_deadline: '@-14d 12:00', evidence: [
      ['BUYER', '@-17d 12:00', 'Half of the beans were mouldy.'],
      ['SELLER', '@-16d 10:00', 'The beans were sealed the day they left.', 'The bag was intact on delivery, as the courier noted.']],
    decided: ['@-15d 12:00', 'SELLER', 'The courier noted an intact, sealed bag on delivery.'], escalated: '@-14d 10:00',
    resolved: ['@-13d 10:00', 'NONE'] },
    // Harbor Hardware's, one at each turn.
    { id: 'dsp-0201', sub: 'ORD-0201-1', deadline: '@+1d 10:00', evidence: [
      ['SELLER', '@-1d 10:00', 'The courier handed over all four bags; the buyer has not shared the delivery PIN.']] },
    { id: 'dsp-0202', sub: 'ORD-0202-1', evidence: [
      ['BUYER', '@-3d 09:00', 'The drill does not charge; the battery light stays off.'],
      ['SELLER', '@-2d 15:00', 'Every drill is charged and tested before it leaves the shop.']] },
    { id: 'dsp-0203', sub: 'ORD-0203-1', escalation_deadline: '@+1d 12:00', evidence: [
      ['BUYER', '@-5d 09:00', 'The grinder arrived with a cracked guard.', 'The box was dented on one corner.'],
      ['SELLER', '@-4d 11:00', 'The guard was whole when it was packed.']],
    decided: ['@-2d 12:00', 'BUYER', 'The damaged box supports a crack in transit; the packing record does not rule it out.'] },
    { id: 'dsp-0204', sub: 'ORD-0204-1', escalation_deadline: '@+1d 12:00', evidence: [
      ['BUYER', '@-6d 10:00', 'One of the two sockets does not switch on.'],
      ['SELLER', '@-5d 10:00', 'Both sockets were tested before dispatch.', 'The buyer ran a 3 kW heater on a socket rated for 2.5 kW.']],
    decided: ['@-2d 12:00', 'SELLER', 'The socket was overloaded beyond its rating, which voids the claim.'] },
    { id: 'dsp-0205', sub: 'ORD-0205-1', escalation_deadline: '@-6d 12:00', evidence: [
      ['BUYER', '@-10d 10:00', 'The kit was missing its scissors and bandages.'],
      ['SELLER', '@-9d 10:00', 'Each kit is sealed with a full contents list.', 'The seal number matches a complete kit.']],
    decided: ['@-8d 12:00', 'SELLER', 'The sealed contents list shows a complete kit.'], escalated: '@-7d 09:00' },
    { id: 'dsp-0206', sub: 'ORD-0206-1', escalation_deadline: '@-10d 12:00', evidence: [
      ['BUYER', '@-13d 10:00', 'Two of the twelve bulbs flicker.'],
      ['SELLER', '@-12d 10:00', 'The bulbs flicker only on a dimmer switch, as the box warns.', 'The buyer confirmed a dimmer by chat.']],
    decided: ['@-11d 12:00', 'SELLER', 'The box warns against dimmer switches, which the buyer uses.'], escalated: '@-10d 09:00',
    resolved: ['@-7d 10:00', 'SELLER'] },
    { id: 'dsp-0207', sub: 'ORD-0207-1', escalation_deadline: '@-6d 12:00', evidence: [
      ['BUYER', '@-9d 10:00', 'The roller handles bent on first use.', 'Both rollers are affected.'],
      ['SELLER', '@-8d 10:00', 'The rollers are rated for water-based paint only.']],
    decided: ['@-7d 12:00', 'BUYER', 'Both handles failing on first use points to a fault.'], escalated: '@-6d 09:00',
    resolved: ['@-4d 10:00', 'NONE'] },
  ];

  const actorName = (party, sub) => (party === 'BUYER' ? 'Ada Okafor' : sub.business_name);
  const loserOf = (winner) => (winner === 'BUYER' ? 'SELLER' : 'BUYER');
  const minutes = (at) => {
    const m = /^@([+-]\d+)d (\d\d):(\d\d)/.exec(at);
    return m ? Number(m[1]) * 1440 + Number(m[2]) * 60 + Number(m[3]) : 0;
  };
  const rows = DISPUTES.map((d) => {
    const sub = subs.find((s) => s.order_num === d.sub);
    const [opener] = d.evidence[0];
    let turn = d.evidence.length > 1 ? 'AI_ANALYSIS' : 'WAITING_RESPONDENT';
    let winner = null;
    if (d.decided) [turn, winner] = [`DISPUTE_${d.decided[1]}_WON`, d.decided[1]];
    if (d.escalated) turn = 'HUMAN_ESCALATED';
    if (d.resolved) [turn, winner] = ['RESOLVED', d.resolved[1]];
    const row = {
      id: d.id, sub_order_id: sub.id, initiator: opener, winner, current_turn: turn, deadline: d.deadline || null,
      escalation_deadline: d.escalation_deadline || null,
      evidence: d.evidence.map(([party, at, ...texts]) => ({ party, items: texts.map(text), at })),
      created_at: d.evidence[0][1],
    };
    if (d.decided) row.reasoning = d.decided[2];

    const event = (type, actor, description, at, metadata = {}) => ({
      id: `evt-${d.id}-${type.toLowerCase()}`, event_type: type, actor_type: actor,
      actor_name: actor === 'BUYER' || actor === 'SELLER' ? actorName(actor, sub) : null, description, metadata, created_at: at });
    const [answer] = d.evidence.slice(1);
    const events = [event('DISPUTE_OPENED', opener, `Dispute opened by the ${opener.toLowerCase()}: ${d.evidence[0][2]}`, d.evidence[0][1],
      { dispute_id: d.id })];
    if (answer) events.push(event('DISPUTE_EVIDENCE_SUBMITTED', answer[0], `Evidence submitted by the ${answer[0].toLowerCase()}.`, answer[1]));
    if (d.decided) {
      const [at, won, reasoning] = d.decided;
      events.push(event('DISPUTE_AI_DECISION', 'AI', `Automated review: the ${won.toLowerCase()} wins.`, at, { winner: won, reasoning }));
    }
    if (d.escalated) {
      const loser = loserOf(d.decided[1]);
      events.push(event('DISPUTE_HUMAN_ESCALATED', loser, `Escalated to human review by the ${loser.toLowerCase()}.`, d.escalated));
    }
    if (d.resolved) {
      const [at, won] = d.resolved;
      events.push(event('DISPUTE_RESOLVED', 'ADMIN', `Resolved by an administrator: ${won === 'NONE' ? 'no winner' : won.toLowerCase()}.`, at));
    }
    sub._timeline = [...sub._timeline, ...events].sort((a, b) => minutes(b.created_at) - minutes(a.created_at));
    sub.active_dispute = publicDispute(row);
    return row;
  });

  const orphans = subs.filter((s) => s.active_dispute && !rows.some((r) => r.id === s.active_dispute.id));
  if (orphans.length) throw new Error(`sub-orders with a dispute but no row: ${orphans.map((s) => s.order_num).join(', ')}`);
  write('disputes', rows);
  write('buyer_orders', orders);
}
disputeSamples();

// --- Large listing photos ---------------------------------------------------

// Four public Greenleaf listings with a wholesale price get camera-sized
// photos, and a fifth one a photo that answers only after 7 seconds: the
// marketplace feed and the wholesale price list meet both (the price list
// shows the fifth without its photo).
function largePhotoSamples() {
  const file = path.join(out, 'listings.json');
  const rows = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const n of [9, 10, 11, 12, 13]) {
    const row = rows.find((l) => l.id === `lst-gl-${pad(n)}`);
    row.media_urls = [n === 13 ? `/media/photos/slow/${row.id}.png` : `/media/photos/${row.id}.png`];
  }
  write('listings', rows);
}
largePhotoSamples();
