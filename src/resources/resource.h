// Resource ids of the program: string table, dialog templates, bitmap, icon.
#pragma once

#define IDS_ONE_INSTANCE_OPEN 1
#define IDS_SETUP_TITLE 2
#define IDS_SETUP_ABORTED 3
#define IDS_INSTANCES_OPEN 4
#define IDS_CONFIRM_UNINSTALL 6
#define IDS_AGREEMENT_CAPTION 7
#define IDS_FINISH_BUTTON 8
#define IDS_INSTALLED_OK 9
#define IDS_PRESS_FINISH 10
#define IDS_CANCEL_QUESTION 11
#define IDS_BROWSE_TITLE 12
#define IDS_INVALID_FOLDER 13
#define IDS_OLD_VERSION_FOLDER 14
#define IDS_PRODUCT_NAME 15
#define IDS_OLDER_VERSION 16
#define IDS_SAME_VERSION 17
#define IDS_DAMAGED_SETUP 18
#define IDS_PREVIOUS_COPY 19
#define IDS_UNINSTALLED 20
#define IDS_YES 21
#define IDS_NO 22
#define IDS_GROUP_TOO_SHORT 23
#define IDS_GROUP_RESERVED 24
#define IDS_NOT_THE_INSTALLATION 25
#define IDS_INSTALL_INCOMPLETE 26
#define IDS_ENTRIES_NOT_PLACED 27
#define IDS_INSTALL_NOT_RECORDED 28
#define IDS_INSTALLING 29
#define IDS_INSTALLED_AFTER_RESTART 30
#define IDS_RESTART_BEFORE_RUN 31
#define IDS_NOT_UNINSTALLED 32
#define IDS_START_FROM_SHORTCUT 33
#define IDS_RIGHTS_DECLINED 34
#define IDS_UPGRADES_ALL_USERS 35
#define IDS_UPGRADES_CURRENT_USER 36
#define IDS_INSTALLED_AFTER_SIGN_IN 37
#define IDS_SIGN_IN_BEFORE_RUN 38
#define IDS_HELP_LINK 101
#define IDS_README_LINK 102
#define IDS_UNINSTALL_LINK 104
#define IDS_APP_TITLE 57344
// Each language file's code for it ("de", "pt-BR"), as "-lang" takes it.
#define IDS_LANGUAGE_CODE 57345

#define IDB_SIDE_ART 101
#define IDI_PROGRAM 102
#define IDD_SETUP_FRAME 103
#define IDD_AGREEMENT 104
#define IDD_WELCOME 105
#define IDD_FOLDER 106
#define IDD_GROUP 107
#define IDD_START 108

// Frame (103).
#define IDC_BACK 3
#define IDC_SIDE_ART 1002

// Welcome page (105).
#define IDC_VERSION_TEXT 1003

// Agreement page (104).
#define IDC_AGREEMENT_TEXT 1000

// Destination page (106).
#define IDC_CURRENT_USER 1001
#define IDC_ALL_USERS 1002
#define IDC_BROWSE 1005
#define IDC_FOLDER_NOTE 1006
#define IDC_FOLDER_TEXT 1013

// Group page (107).
#define IDC_GROUP_NAME 1000
#define IDC_AUTOSTART 1008
#define IDC_DESKTOP_ICON 1009

// Ready page (108).
#define IDC_WAIT_TEXT 1009
#define IDC_READY_TEXT 1010
#define IDC_READY_HINT 1011
#define IDC_RUN_AFTER 1012
// Made at run time below the wait text: the install's progress bar and the
// name of the item being placed.
#define IDC_INSTALL_PROGRESS 1020
#define IDC_INSTALL_ITEM 1021
