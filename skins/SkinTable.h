#pragma once

/**
    Every skin of the program, one row each, in the order of their ids:

        ROW (identifier, skinNamespace)

    `identifier` becomes SkinId::identifier. `skinNamespace` is the namespace of the skin's
    own files, which defines `const SkinRecord& skinRecord()`: everything about the skin
    that is data (its key, names, sizes, rectangles, controls, menu entry) and how to
    create its paint code. The registry, the host's skin commands and the settings all
    answer from those records. skinRecord() may run on any thread; it makes the record
    once, on first use (never during static initialisation: it reads the skin's static
    rectangles).

    Adding a skin: write its files (the SkinDefinition subclass with its renderer and
    art, and skinRecord() filled in), then add its row at the end of this table. Nothing
    else changes. The first row is the skin every unknown id falls back to.
*/
#define ORVELLE_SKIN_TABLE(ROW)                                                                                        \
    ROW (monstera, monstera)                                                                                           \
    ROW (retroCassette, cassette)                                                                                      \
    ROW (wuxiaBlade, wuxia)                                                                                            \
    ROW (punkDog, punkdog)                                                                                             \
    ROW (lostIdol, lostidol)                                                                                           \
    ROW (repairMouse, repairmouse)                                                                                     \
    ROW (kal, kal)
