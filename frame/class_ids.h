// Class ids of the module's classes: written to scene files, so they never change.
#pragma once
#include "host/scene/maxtypes.h"

// Each pair must differ from every other class's pair; the host finds a saved object's descriptor
// by this pair and the super class id, so QSliceClassDesc::ClassID must keep returning it.
inline constexpr Class_ID QSLICE_CLASS_ID(0xC8839C93, 0x8C320886);
inline constexpr Class_ID QARRAY_CLASS_ID(0x21F028CD, 0x1F3F2B3D);
inline constexpr Class_ID QPATHDEFORM_CLASS_ID(0x1F050091, 0x57C13BA9);
inline constexpr Class_ID QSUEXPORT_CLASS_ID(0x124A0702, 0x388E7E3F);
inline constexpr Class_ID QRAIL_CLASS_ID(0x726F05AB, 0x2CF06728);
inline constexpr Class_ID QSLOT_CLASS_ID(0x17065DB0, 0x78D557AB);
inline constexpr Class_ID QSCALE_CLASS_ID(0x163C63C3, 0x3DEB1B2D);
inline constexpr Class_ID QTILE_CLASS_ID(0x06825DEA, 0x60DB6737);
inline constexpr Class_ID QDASHLINE_CLASS_ID(0x05D712E8, 0x1B9A11C0);
inline constexpr Class_ID QTERRAIN_CLASS_ID(0x07DC50EA, 0x04756163);
inline constexpr Class_ID QMOUTAIN_CLASS_ID(0x42FC3462, 0x2D5A3726);
inline constexpr Class_ID QSECTIONBOX_CLASS_ID(0x6F447A8E, 0x048D1430);
// A pair of its own, distinct from QSECTIONBOX_CLASS_ID, so the two classes never share an id.
inline constexpr Class_ID QSECTIONBOXOBJ_CLASS_ID(0x058C272D, 0x59594A9C);
