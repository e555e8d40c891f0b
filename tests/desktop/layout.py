"""Where the editor's controls are in the 1280 x 800 window (window coordinates), for clicks."""

NEW_BUTTON = (713, 20)
OPEN_BUTTON = (777, 20)
HTML_BUTTON = (1083, 20)
PRINT_BUTTON = (1153, 20)
SEND_TO_PRINTER_BUTTON = (749, 560)  # in the page's print options dialog
EDITOR = (264, 400)                  # inside the Markdown text area
PREVIEW_TEXT_LEFT = 690              # a little inside the preview's text column
PREVIEW_AREA = (660, 150, 600, 350)  # left, top, width, height: the top of the preview's text
# Headings of a document whose lines are one link each (# ...), as the preview shows them.
PREVIEW_HEADING_ROWS = (177, 245, 313, 381, 449)
PREVIEW_PANE = (650, 145, 610, 625)  # left, top, width, height: the whole preview pane but its scroll bar
