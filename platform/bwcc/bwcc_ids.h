// What the custom controls read from the resource script: the kinds of the "BorShade" control
// and the bitmap-button rule. Plain #defines only: the resource compiler reads this header too.
#ifndef QUARRIX_PLATFORM_BWCC_IDS_H
#define QUARRIX_PLATFORM_BWCC_IDS_H

// A "BorBtn" bitmap button shows the bitmap numbered control id + this offset.
#define BITMAP_BUTTON_ID_OFFSET 1000

// ---- Styles of the "BorShade" control ---------------------------------------------------------
// The low word of a BorShade control's style says what it draws (one value, not flags). The
// control class reads them; the resource script uses them.
//   SHADE_LINE      a raised horizontal line along the top of the control, the width of the control
//   SHADE_DIP_LINE  a sunken (grooved) horizontal line along the vertical middle of the control
//   SHADE_PANEL     a sunken rectangle the size of the control, framing a group of controls
#define SHADE_LINE 0x0001
#define SHADE_DIP_LINE 0x0002
#define SHADE_PANEL 0x0003
#define SHADE_KIND_MASK 0x000F

#endif
