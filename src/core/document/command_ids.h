/* Menu and tool-button command numbers. Plain macros: the resource script
   includes this file too. Button bitmaps carry the number of their command. */
#ifndef RYX_COMMAND_IDS_H
#define RYX_COMMAND_IDS_H

#define CM_OPEN 100
#define CM_SAVE 101
#define CM_SAVEAS 102
#define CM_LOADPROJECT 103
#define CM_SAVEPROJECT 104
#define CM_SAVEPROJECTAS 105
#define CM_LOADMAP 106
#define CM_RESCAN 107
#define CM_PREFERENCES 108
#define CM_EXIT 109
#define CM_LOADDEF 110
#define CM_MODE32 111
#define CM_MODE16 112
#define CM_HEXMODE 113
#define CM_AUTOSTRINGS 114
#define CM_RAWOFFSETS 115
#define CM_VIRTUALOFFSETS 116
#define CM_SAVEENLARGED 117
#define CM_RELOCMARKS 118
#define CM_GOTO 120
#define CM_GOTOEP 121
#define CM_SEARCH 125
#define CM_SETREGISTERS 126
#define CM_IMAGEPROPS 130
#define CM_TRACESTEP 140
#define CM_TRACERUN 141
#define CM_SHOWNEXTINSTRUCTION 142
#define CM_TRACERESET 143
#define CM_TRACEENTRY 144
#define CM_TLSCALLBACK1 145
#define CM_TLSCALLBACK4 148
#define CM_TLSMORE 149
#define CM_CLEARBREAKPOINTS 150
#define CM_TRACEVIS 151
#define CM_EXPORTS 155
#define CM_IMPORTS 156
#define CM_SHOWRESMENUS 161
#define CM_SHOWRESSTRINGS 162
#define CM_UNDO 185
#define CM_REDO 186
#define CM_ABOUT 190
#define CM_SEARCHVALUE 138
#define CM_SEARCHREFVALUE 139
#define CM_SETNAME 191
#define CM_GOTOCODE 192
#define CM_GOTODATA 193
#define CM_DUMPCODE 194
#define CM_DUMPDATA 195
#define CM_FINDADDRESSREFS 196
#define CM_GOTOFILEOFFSET 197
#define CM_GOTORVA 198
#define CM_GOTOMEMADDRESS 199
#define CM_TOGGLEBREAKPOINT 19001
#define CM_DUMPCODERVA 19002
#define CM_DUMPCODEMEM 19003
#define CM_DUMPDATARVA 19004
#define CM_DUMPDATAMEM 19005
#define CM_REMOVERELOCATION 19006
#define CM_GOTORELOCATION 19007

/* Resource numbers. */
#define IDM_MAIN 19
#define IDI_MAIN 609
#define IDD_ABOUT 6
#define IDC_ABOUT_VERSION 601

/* The name dialog and the replace dialog. The replace dialog's buttons carry
   the result they end it with (cancel is IDCANCEL, 2). */
#define IDD_COMMENTS 20
#define IDD_COMMENT_REPLACE 21
#define IDC_NAME_TEXT 2001
#define IDC_REPLACE_ADDRESS 2101
#define IDC_REPLACE_OLDNAME 2102
#define IDC_REPLACE_NEWNAME 2103
#define IDC_REPLACE_SHOWADDRESS 2104
#define IDC_REPLACE_REPLACE 10
#define IDC_REPLACE_ALWAYS 11
#define IDC_REPLACE_SKIP 12
#define IDC_REPLACE_SKIPALWAYS 13

/* The goto and search dialogs. */
#define IDD_GOTO 22
#define IDC_GOTO_VALUE 2201
#define IDC_GOTO_FILEOFFSET 2202
#define IDC_GOTO_RVA 2203
#define IDC_GOTO_MEMADDRESS 2204
#define IDC_GOTO_GO 2205
#define IDD_SEARCH 23
#define IDC_SEARCH_PHRASE 2301
#define IDC_SEARCH_HEXVALUE 2302
#define IDC_SEARCH_DECVALUE 2303
#define IDC_SEARCH_BYTELIST 2304
#define IDC_SEARCH_ASCII 2305
#define IDC_SEARCH_UNICODE 2306
#define IDC_SEARCH_CASE 2307
#define IDC_SEARCH_FORWARD 2308
#define IDC_SEARCH_BACKWARD 2309
#define IDC_SEARCH_GO 2310

/* Command 127 shows the fixed-register dialog without ever hiding it. The
   dialog's controls: register buttons 1001-1026 (EAX, AH, AL, EBX, BH, BL,
   ECX, CH, CL, EDX, DH, DL, EDI, DI, ESI, SI, ESP, SP, EBP, BP, CS, DS, ES,
   SS, FS, GS), value edits 1045-1058 (EAX, EBX, ECX, EDX, EDI, ESI, ESP, EBP,
   CS, DS, ES, SS, FS, GS), the stack list and its scroll bar, and the flag
   boxes, each 1070 + the flag's EFLAGS bit. */
#define CM_SHOWFIXEDREGISTERS 127
#define IDD_FIXREGS 10
#define IDC_FIXREGS_BUTTON 1001
#define IDC_FIXREGS_EDIT 1045
#define IDC_FIXREGS_STACK 1065
#define IDC_FIXREGS_STACKBAR 1066
#define IDC_FIXREGS_FLAG 1070

/* The preferences dialog: three number fields, the switches, the button that
   adds the file context-menu entry, and the fourteen colour swatches
   IDC_PREF_SWATCH0 + 0..13. The about box's picture frame and link area. */
#define IDD_PREFERENCES 7
#define IDC_PREF_MINSTRING 701
#define IDC_PREF_FONTSIZE 702
#define IDC_PREF_DUMPROWS 703
#define IDC_PREF_OPENONSTART 704
#define IDC_PREF_SHOWCODEREFS 705
#define IDC_PREF_ADDSHELLVERB 706
#define IDC_PREF_SWATCH0 707
#define IDC_PREF_SCANMODE 721
#define IDC_PREF_AUTOMODE 722
#define IDC_PREF_KEEPUNDO 723
#define IDC_PREF_TLSSTART 724
#define IDC_PREF_SHOWEIP 725
#define IDC_PREF_CURSORFOLLOW 726
#define IDB_ABOUT 601
#define IDC_ABOUT_PICTURE 602
#define IDC_ABOUT_LINK 603

/* The edit-instruction dialog. */
#define IDD_ASMEDIT 30
#define IDC_ASMEDIT_TEXT 3001

/* The menu-resource and string-resource viewers. */
#define IDD_RESMENUS 40
#define IDC_RESMENU_LIST 4001
#define IDC_RESMENU_TEXT 4002
#define IDC_RESMENU_REFS 4003
#define IDD_RESSTRINGS 41
#define IDC_RESSTRING_LIST 4101
#define IDC_RESSTRING_REFS 4102
#define IDC_RESSTRING_SEARCH 4103
#define IDC_RESSTRING_NOARITH 4104
#define IDC_RESSTRING_NOLOGIC 4105
#define IDC_RESSTRING_REFERENCED 4106

#endif
