// The program flow: start-up, the program, game and stage loops, the tick.
#pragma once

// Runs the whole program on the installed backend; returns the exit status.
int RunProgram();

// The loops, one level each, for tests that start below the title screen.
void PlayGame();
void PlayStage();
void SetUpStage();  // a stage's parameters, hoist, truck, scene and items
void RunTick();
