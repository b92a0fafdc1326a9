#pragma once
// The hidden extra: started with the hidden word among its arguments, the program
// writes the file embedded in it, "hidden.rar", says so in a message box and ends.

// Reads the process command line; returns only when no argument is the word.
// Otherwise writes "hidden.rar", shows the message box and exits with status 0.
void CheckHiddenPart();
