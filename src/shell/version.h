// The plug-in's version and the names it carries in its version resource
// (version.rc), which Windows shows in the file's properties. The version is
// kept here once, as numbers for the fixed part and as the text the plug-in
// shows beside its name; the menu text and the options dialog's caption
// write the same text.
#pragma once

#define STAVENOR_VERSION_MAJOR 1
#define STAVENOR_VERSION_MINOR 0
#define STAVENOR_VERSION_PATCH 7
#define STAVENOR_VERSION_BUILD 0
#define STAVENOR_VERSION_TEXT "1.07"

#define STAVENOR_PRODUCT_NAME "Stavenor"
#define STAVENOR_FILE_DESCRIPTION "Stavenor plug-in for Finale: dividers between staff systems"
#define STAVENOR_COMPANY_NAME "Kelmoor"
#define STAVENOR_COPYRIGHT "Copyright (C) Kelmoor Plugins"
#define STAVENOR_FILE_NAME "stavenor2000.fxt"
#define STAVENOR_INTERNAL_NAME "stavenor2000"
