// The game and stage loops and the tick (the program around them is in
// run_program.h).
#pragma once

// The loops, one level each, also for tests that start below the title screen.
void PlayGame();
void PlayStage();
void SetUpStage();  // a stage's parameters, hoist, truck, scene and items
void RunTick();

// Drops every key typed and not yet taken.
void EmptyKeyQueue();
