// The scenario script reader on any text.
#include "FuzzTarget.h"
#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runner::Script script;
    runner::ScriptError error;
    runner::parseScript(fuzz::text(data, size), "fuzz.txt", script, error);
    return 0;
}
