// The web app manifest's icons, as a phone's home screen or an install
// prompt takes them: PNGs of 192 and 512 px, and a maskable one whose
// drawing lies inside the circle a mask may cut it to; each kept offline.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launch, openGame, serveSite } from "./harness.mjs";

let site, browser, page;

before(async () => {
  site = await serveSite();
  browser = await launch();
  page = await openGame(browser.context, site.url);
});

after(async () => {
  await browser?.context.close();
  await site?.close();
});

// Each icon of the manifest as the page decodes it: its declared fields,
// its decoded size, and the farthest pixel unlike the corner's from its
// centre (in parts of its side).
function icons() {
  return page.evaluate(async () => {
    const manifest = await (await fetch("manifest.webmanifest")).json();
    const worker = await (await fetch("sw.js")).text();
    return Promise.all(manifest.icons.map(async (icon) => {
      const image = new Image();
      image.src = icon.src;
      await image.decode();
      const side = image.naturalWidth;
      const canvas = new OffscreenCanvas(side, image.naturalHeight);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, side, image.naturalHeight).data;
      let reach = 0;
      for (let y = 0; y < image.naturalHeight; y++) {
        for (let x = 0; x < side; x++) {
          const at = (y * side + x) * 4;
          if ([0, 1, 2].every((c) => pixels[at + c] === pixels[c])) continue;
          reach = Math.max(reach, Math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) / side);
        }
      }
      return { ...icon, width: side, height: image.naturalHeight, reach,
               offline: worker.includes(`"${icon.src}"`) };
    }));
  });
}

test("the manifest's PNG icons of 192 and 512 px and a maskable one, each its size, kept offline",
     async () => {
  const found = await icons();
  const png = (size, purpose) => found.find((icon) => icon.type === "image/png" &&
    icon.sizes === `${size}x${size}` && icon.purpose.split(" ").includes(purpose));
  for (const [size, purpose] of [[192, "any"], [512, "any"], [512, "maskable"]]) {
    const icon = png(size, purpose);
    assert.ok(icon, `no ${purpose} PNG of ${size} px: ${JSON.stringify(found)}`);
    assert.deepEqual([icon.width, icon.height], [size, size], icon.src);
    assert.ok(icon.reach > 0, `${icon.src} draws nothing`);
  }
  // A mask keeps at least the circle of 40 % of the side around the centre.
  const maskable = png(512, "maskable");
  assert.ok(maskable.reach <= 0.4, `${maskable.src} reaches ${maskable.reach} of its side`);
  for (const icon of found) assert.ok(icon.offline, `${icon.src} is not kept for offline`);
});
