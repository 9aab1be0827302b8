// The program's three switches: the state that the tray menu shows and
// sets, and that the hook, the create step and the timers read. Nothing
// else stores them.
#pragma once

namespace pelnora::watch {

struct Switches {
    bool stop = false;    // 停止: watching stopped
    bool change = false;  // 最大化サイズを変更: the custom maximized size
    bool always = false;  // 常時: the always mode, in force only with change
    // Whether 常時 can be chosen: follows change when the form is made and
    // whenever 最大化サイズを変更 is chosen (a settings file that fails in
    // between leaves it off).
    bool alwaysEnabled = false;
};

}  // namespace pelnora::watch
