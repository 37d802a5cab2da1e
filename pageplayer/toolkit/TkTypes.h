/*
 * Makes the control enumerations readable at run time through Qt's meta-object system, so that
 * TypInfo.cpp can list the element names of a property's type. A plain enumeration counts its
 * values up from 0 and is registered with Q_ENUM_NS. A set gives each element one bit, gets its
 * QFlags type from Q_DECLARE_FLAGS and is registered with Q_FLAG_NS; ElementsOf turns the bit back
 * into an ordinal. The operators for the sets follow the namespace, and the structures at the end
 * are plain values compared field by field.
 */
#pragma once
// The enumerations and sets of the standard controls. Element names are the stored names, so they
// keep their two-letter prefixes; a set's element ordinal is the bit index of its flag.

#include <QFlags>
#include <QObject>

#include <cstdint>

// Integer types that page files may also write as constant names (colours, cursors, character
// sets); the constant tables are in IntIdents.h.
enum TColor : int32_t {};
// Not registered with Q_ENUM, so KindOf in TypInfo.cpp classes a property of this type as an
// integer with constant names, not as an enumeration. The fixed underlying type lets it hold any
// 16-bit value, named or not.
enum TCursor : int16_t {};
enum TFontCharset : uint8_t {};

namespace Tk {
// Gives the namespace its own meta-object; the Q_ENUM_NS and Q_FLAG_NS lines below need it.
Q_NAMESPACE

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum class TAnchorKind { akLeft = 1 << 0, akTop = 1 << 1, akRight = 1 << 2, akBottom = 1 << 3 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
Q_ENUM_NS(TBiDiMode)

enum class TDragKind { dkDrag, dkDock };
Q_ENUM_NS(TDragKind)

enum class TDragMode { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)

enum class TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

enum class TFontStyle { fsBold = 1 << 0, fsItalic = 1 << 1, fsUnderline = 1 << 2, fsStrikeOut = 1 << 3 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)

enum class TShiftStateItem {
    // Each value must keep exactly one bit, because ElementsOf skips the others when it builds a
    // set's names. ssDouble is 1 << 6 = 64, which gives ordinal 6.
    ssShift = 1 << 0, ssAlt = 1 << 1, ssCtrl = 1 << 2, ssLeft = 1 << 3, ssRight = 1 << 4,
    ssMiddle = 1 << 5, ssDouble = 1 << 6
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_FLAG_NS(TShiftState)

enum class TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

enum class TBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TBorderStyle)

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum class TScrollBarStyle { ssRegular, ssFlat, ssHotTrack };
Q_ENUM_NS(TScrollBarStyle)

enum class TImeMode {
    imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
    imSHanguel, imHanguel
};
Q_ENUM_NS(TImeMode)

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
Q_ENUM_NS(TBitBtnKind)

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
Q_ENUM_NS(TButtonLayout)

enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };
Q_ENUM_NS(TButtonStyle)

enum class TBevelCut { bvNone, bvLowered, bvRaised };
Q_ENUM_NS(TBevelCut)

enum class TProgressBarOrientation { pbHorizontal, pbVertical };
Q_ENUM_NS(TProgressBarOrientation)

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };
Q_ENUM_NS(TMenuBreak)

enum class TBorderIcon { biSystemMenu = 1 << 0, biMinimize = 1 << 1, biMaximize = 1 << 2, biHelp = 1 << 3 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)

enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };
Q_ENUM_NS(TPosition)

enum class TPrintScale { poNone, poProportional, poPrintToFit };
Q_ENUM_NS(TPrintScale)

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
Q_ENUM_NS(TDefaultMonitor)

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
Q_ENUM_NS(TDragState)

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
Q_ENUM_NS(TThreadPriority)

enum class TProgressStage { psStarting, psRunning, psEnding };
Q_ENUM_NS(TProgressStage)

} // namespace Tk

// Scoped enumerators have no | of their own. With these operators akLeft | akTop gives a TAnchors
// holding 1 | 2 = 3.
Q_DECLARE_OPERATORS_FOR_FLAGS(Tk::TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tk::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tk::TShiftState)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tk::TBorderIcons)

// Points and rectangles as event parameters carry them.
struct TPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Variant forms that have no Qt counterpart: currency (value times 10000) and date-time (days
// since 30 December 1899).
struct TCurrency {
    // An amount of 12.5 is held as 125000.
    int64_t Value = 0;
    bool operator==(const TCurrency&) const = default;
};
struct TDateTime {
    // The fraction is the time of day: 1.5 is noon on 31 December 1899. Equality compares the
    // doubles exactly, so two times that differ by a rounding error are unequal.
    double Value = 0;
    bool operator==(const TDateTime&) const = default;
};
