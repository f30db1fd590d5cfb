/*
 * Numbers the icon and the two bitmaps among the library's resources.
 */
#pragma once

#define IDI_VORPEX 101
#define IDB_LOGO 103
#define IDB_MENU 105
