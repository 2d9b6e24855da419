#pragma once
// The program's entry: creates the application, runs the start-up sequence and the event loop.
int Main(int argc, char** argv);
