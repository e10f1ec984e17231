#pragma once
// Flags that follow one piece of asynchronous work (a quiet sync cycle) down its calls.
struct AsyncContext {
    bool netQuiet = false;    // the network log keeps only the first failure
    bool traceQuiet = false;  // sync trace lines are dropped
};
