// The switches that turn on the conversion's console dumps: the host preferences in the reference
// host generation, the document's modeling options in the older ones.
#pragma once

#include "redov/core/result.h"
#include "redov/core/types.h"

class BaseDocument;

// True when the host preferences hold the debug sub-container 22010 (with that id of its own) and
// both its master switch 1002 and the switch which (1004 tag records, 1005 translation tables) are
// set; false whenever any of them is missing.
redov::Bool IsConversionDumpEnabled(redov::Int32 which);

// Whether the dump which (PREFS_DEBUG_TAGS or PREFS_DEBUG_TRANSLATION) is on for a conversion in
// doc, where an unreadable switch counts as off: IsConversionDumpEnabled in the reference
// generation, the document's modeling options (master switch 1551 with 1554 for tag records, 1555
// for tables) in the older ones, off there without a document or its modeling options.
redov::Bool IsConversionDumpOn(const BaseDocument* doc, redov::Int32 which);

// Whether the dump which (PREFS_DEBUG_TAGS or PREFS_DEBUG_TRANSLATION) is on for a conversion in
// doc. The reference generation answers IsConversionDumpEnabled. The older generations read the
// document's modeling options (master switch 1551 with 1554 for tag records, 1555 for tables):
// false without a document, and an unknown error made from failureFormat (its "@" is function)
// when a document is given whose modeling options cannot be read.
redov::Result<redov::Bool> ConversionDumpSwitch(const BaseDocument* doc, redov::Int32 which, const char* failureFormat,
                                                const char* function);
