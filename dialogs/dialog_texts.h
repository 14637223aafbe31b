// The texts the preferences dialog, the about box and the software notice show, character for character.
#pragma once

#include <QString>

namespace velmora::text {

// Where the program lives on the web and where its users write to.
inline const QString WebSite = QStringLiteral("https://velmora.example.org/");
inline const QString WebSiteShown = QStringLiteral("velmora.example.org");
inline const QString SupportMail = QStringLiteral("velmora@example.org");

// Preferences
inline const QString PrefCaption = QStringLiteral("Preferences");
inline const QString PrefDataFrame = QStringLiteral("Data Folder");
inline const QString PrefDriveLabel = QStringLiteral("Data Drive:");
inline const QString PrefFolderLabel = QStringLiteral("Data Folder:");
inline const QString PrefNewFolder = QStringLiteral("New Folder");
inline const QString PrefNewFolderTip = QStringLiteral("Create new folder in which to save layouts");
inline const QString PrefUpdate = QStringLiteral("Check for software update every 30 days");
inline const QString PrefPrintFrame = QStringLiteral("Printing ");
inline const QString PrefFastPrint = QStringLiteral("Fast printing");
inline const QString PrefPreviewSize = QStringLiteral("Preview size:  ");
inline const QString PrefOk = QStringLiteral("&OK");
inline const QString PrefOkTip = QStringLiteral("Commit changes");
inline const QString PrefCancel = QStringLiteral("&Cancel");
inline const QString PrefCancelTip = QStringLiteral("Exit without changes");
inline const QString CreateFolderTitle = QStringLiteral("Create Folder");
inline const QString CreateFolderPrompt = QStringLiteral("Type the name of the new folder to create in <%1>:");
inline const QString FolderNameInvalid =
    QStringLiteral("\"%1\" is not a folder name.\n\nType the name of one folder, without \"/\" or \"\\\", "
                   "other than \".\" and \"..\".");
inline const QString FolderExists = QStringLiteral("A folder or file named \"%1\" already exists in\n%2");
inline const QString FolderNotCreated = QStringLiteral("The folder \"%1\" could not be created in\n%2\n\n%3");

// About box
inline const QString ProductTitle = QStringLiteral("Vokra Velmora");
inline const QString AboutCaption = QStringLiteral("About %1");
inline const QString TitleTip = QStringLiteral("Click for software use notice");
inline const QString VersionLabel = QStringLiteral("Version: %1*");
inline const QString AuthorLine = QStringLiteral("The Velmora developers  <velmora@example.org>");
inline const QString AuthorTip = QStringLiteral("Click to write to the Velmora developers");
inline const QString RightsLine =
    QStringLiteral("Copyright (c) 2026 The Velmora developers. Free software under the MIT License.");
inline const QString Description =
    QStringLiteral("VELMORA: Calculates IUGS  Volcanic Rock Classification, Densities, and Viscosities.");
inline const QString PlatformNote = QStringLiteral("* Runs on Windows 32- and 64-bit platforms");
inline const QString Disclaimer =
    QStringLiteral("Warning: Velmora is provided \"as is\", without warranty of any kind, express or implied, "
                   "including but not limited to the warranties of merchantability, fitness for a particular "
                   "purpose and noninfringement.");
inline const QString Disclaimer1 =
    QStringLiteral("In no event shall the authors or copyright holders be liable for any claim, damages or other "
                   "liability arising from, out of or in connection with the program or its use. Its results "
                   "come from published empirical models: check them before you rely on them.");
inline const QString AboutOk = QStringLiteral("OK");
inline const QString AboutOkTip = QStringLiteral("Click to close this window and return to the program");
inline const QString SysInfo = QStringLiteral("&System Info...");
inline const QString SysInfoTip = QStringLiteral("Click to get system information");
inline const QString SoftNotice = QStringLiteral("Software Notice");
inline const QString SoftNoticeTip = QStringLiteral("View software user notice");
inline const QString AboutUpdate = QStringLiteral("Check for software update every 30 days");
inline const QString AboutUpdateTip = QStringLiteral("Check to automatically look for an update every 30 days");
inline const QString UpdateNow = QStringLiteral("Update...");
inline const QString UpdateNowTip = QStringLiteral("Check web for update now");
inline const QString WebTip = QStringLiteral("Click to open the Vokra web page");
inline const QString NoBrowser = QStringLiteral("Internet browser program not available");
inline const QString UpdateQuestion =
    QStringLiteral("Its been over 30 days since you last checked for an update.\nDo you wish to do it now?");
inline const QString YourVersion = QStringLiteral("Your Version: %1");
inline const QString MailSubject = QStringLiteral("%1 Help");

// Software notice
inline const QString NoticeCaption = QStringLiteral("%1 Software Notice");
inline const QString NoticeFrame = QStringLiteral("Notice:");
inline const QString NoticeText = QStringLiteral(
    "Velmora is open-source software, released under the MIT License. You may use, copy, modify, merge, "
    "publish, distribute, sublicense and sell copies of it, provided that the copyright notice and the licence "
    "text (the file LICENSE that comes with the program) are included in all copies or substantial portions.\n\n"
    "The program is provided as is, without warranty of any kind. Its results are estimates from published "
    "methods; the user is responsible for checking them.");
inline const QString NoticeRelease = QStringLiteral("release");
inline const QString NoticeOk = QStringLiteral("OK");
inline const QString NoticeOkTip = QStringLiteral("Click to close this window");

}  // namespace velmora::text
