'use strict';
// Shared page state: the Markdown library's one configuration, the element constants every feature
// reads, the active document and the tab records. This piece runs before every other piece.

// GitHub-flavoured Markdown with single line breaks kept; nothing else changes this afterwards.
if (typeof marked !== 'undefined') marked.use({ gfm: true, breaks: true });

const editor = document.getElementById('editor');
const preview = document.getElementById('preview');
const panePreview = document.getElementById('pane-preview');
const resizer = document.getElementById('resizer');
const panes = document.getElementById('panes');
const fileInput = document.getElementById('file-input');
const printModal = document.getElementById('print-modal');
const statusWords = document.getElementById('status-words');
const statusChars = document.getElementById('status-chars');
const statusLines = document.getElementById('status-lines');
const statusFile = document.getElementById('status-filename');
const togglePreview = document.getElementById('toggle-preview');
const toggleSync = document.getElementById('toggle-sync');

// The active document; mirrors the active tab record.
let currentFilename = 'untitled.md';
let fileHandle = null;
let nativeFilePath = null;
// The line end and byte-order mark that its saves write (files/document-format.js).
const NEW_DOCUMENT_FORMAT = Object.freeze({ lineEnd: '\n', bom: false });
let documentFormat = NEW_DOCUMENT_FORMAT;

// Tab records, the active tab's id and the id the next new tab gets.
let tabs = [];
let activeTabId = 0;
let nextTabId = 1;
