// Makes the README's picture of the web version: stage 1 in a page of the
// real headless Chromium, played by the test player until the claw holds a
// letter.
//   node scripts/web_screenshot.mjs SITE_DIR WEB_PLAYER
// (after `cmake --build --preset web`, `cmake --build --preset debug` and
// `npm ci` in tests/web). Writes docs/web.png.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { instructionsShown, launch, openGame, Player, serveSite, stageShown, titleShown } from
  "../tests/web/harness.mjs";

const [site, webPlayer] = process.argv.slice(2);
const docs = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "docs");
const kPlayMs = 30000;

// The hoist's head with the claw below it closed on a letter: "\", the letter, "/".
const clawHoldsALetter = (screen) => {
  const head = screen.head();
  return head !== null && /^\\[A-Z]\/$/.test(screen.cells(head[0] + 1, head[1] - 1, 3));
};

const server = await serveSite(path.resolve(site));
const { context } = await launch();
const player = new Player(webPlayer);
try {
  const page = await openGame(context, server.url);
  await player.waitFor(page, titleShown, "the title");
  await page.keyboard.press("Space");
  await player.waitFor(page, instructionsShown, "the instructions");
  await page.keyboard.press("n");
  await player.waitFor(page, stageShown("01"), "stage 1");
  await player.playUntil(page, clawHoldsALetter, kPlayMs);
  await page.screenshot({ path: path.join(docs, "web.png") });
  console.log("docs/web.png");
} finally {
  player.close();
  await context.close();
  await server.close();
}
