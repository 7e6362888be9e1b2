// Makes the README's pictures of the web version on a phone: stage 1 in a
// 360 x 640 page (3 device pixels per CSS pixel) of the real headless
// Chromium with touch, portrait and
// landscape, played by the test player until the claw holds a letter.
//   node scripts/web_phone_screenshots.mjs SITE_DIR WEB_PLAYER
// (after the web and debug builds and `npm ci` in tests/web). Writes
// docs/web_phone_portrait.png and docs/web_phone_landscape.png.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openGame, Player, serveSite, startStage1 } from "../tests/web/harness.mjs";

const [site, webPlayer] = process.argv.slice(2);
const docs = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "docs");
const kPlayMs = 30000;
const kPortrait = { width: 360, height: 640 };

const clawHoldsALetter = (screen) => {
  const head = screen.head();
  return head !== null && /^\\[A-Z]\/$/.test(screen.cells(head[0] + 1, head[1] - 1, 3));
};

const server = await serveSite(path.resolve(site));
const { context } = await launch(undefined, {
  viewport: kPortrait, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const player = new Player(webPlayer);
try {
  const page = await openGame(context, server.url);
  await startStage1(page, player);
  await player.playUntil(page, clawHoldsALetter, kPlayMs);
  await page.screenshot({ path: path.join(docs, "web_phone_portrait.png") });
  await page.setViewportSize({ width: kPortrait.height, height: kPortrait.width });
  await player.look(page);
  await page.screenshot({ path: path.join(docs, "web_phone_landscape.png") });
  console.log("docs/web_phone_portrait.png docs/web_phone_landscape.png");
} finally {
  player.close();
  await context.close();
  await server.close();
}
