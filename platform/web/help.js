// How to play, in brief, in the bar below the picture (help.css shows the
// line that fits: the keys, the pad's buttons once a pad is seen, or the
// touch controls).
{
  const how = document.createElement("span");
  how.id = "how";
  const lines = {
    keys: "Arrows move the hoist, Space grips, Esc then Y quits",
    pad: "Pad: stick or d-pad moves, A grips, B or Start then Y quits, X no",
    touch: "Hold an arrow to move, Esc then Y quits",
  };
  for (const [name, text] of Object.entries(lines)) {
    const line = document.createElement("span");
    line.className = name;
    line.textContent = text;
    how.append(line);
  }
  how.title = Object.values(lines).join("\n");  // every way, on hovering
  document.getElementById("bar").prepend(how);
}
