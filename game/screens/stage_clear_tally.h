// The tally after a cleared stage: the time left counted into the score.
#pragma once

void TallyStageClear();
