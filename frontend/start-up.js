// Start-up: the one piece that runs anything. Every piece before it only defines; this runs the page
// in its order, once, after all of their definitions exist.

// The welcome document in tab 0, then the word goal; typing renders ahead of every other input listener.
bootstrapFirstTab();
initModals();
initDiscardQuestion();
initWordGoal();
editor.addEventListener('input', render);
initUndoHistory();
initSplitView();

// Editing tools.
initToolbarActions();
initFindReplace();
initTableEditor();
initPasteMarkdown();
initFormatOnSave();

// Files and storage.
initOpenSave();
initServerMode();
initRecentFiles();
initAutoSave();
initDragDrop();

// Print and export.
initPrintExport();

// Appearance, navigation and help.
initPreviewTheme();
initCustomCSS();
initOutline();
initFocusMode();
initHelp();
