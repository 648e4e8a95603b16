// Ids of the module's strings, panel templates and controls.
#pragma once

// Strings.
constexpr int IDS_QSLICE = 1;
// String ids are the keys of the table that Resources builds; the numbers have gaps, so a new id
// only has to differ from every existing string id.
constexpr int IDS_PARAMS = 2;
constexpr int IDS_QARRAY = 3;
constexpr int IDS_QMOUTAIN = 4;
constexpr int IDS_QPATHDEFORM = 5;
constexpr int IDS_PICK_PATH = 7;
constexpr int IDS_QRAIL = 8;
constexpr int IDS_PICK_RAIL = 10;
constexpr int IDS_PICK_COLUMN = 11;
constexpr int IDS_QSLOT = 12;
constexpr int IDS_START_POINT = 14;
constexpr int IDS_QSCALE = 15;
constexpr int IDS_CONTROL_POINTS = 17;
constexpr int IDS_CENTER = 18;
constexpr int IDS_QTILE = 19;
constexpr int IDS_PICK_TILE = 21;
constexpr int IDS_QDASHLINE = 23;
constexpr int IDS_QTERRAIN = 25;
constexpr int IDS_QSECTIONBOX = 26;

// Panel templates.
constexpr int IDD_QSLICE = 101;
// Panel ids form their own range from 101; DialogTemplateRegistrar stores templates by id, so a
// repeated id replaces the earlier template.
constexpr int IDD_QARRAY = 102;
constexpr int IDD_QSCALE = 107;
