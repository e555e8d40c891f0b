// Status bar: word, character and line counts, reading time, and the word goal with its progress strip.

const WORD_GOAL_KEY = 'md-word-goal';
const READING_WORDS_PER_MINUTE = 200;

// "1 word", "2 words", "0 words".
function countLabel(count, noun) {
  return count + ' ' + noun + (count === 1 ? '' : 's');
}

// Whether a UTF-16 code unit is white space as JavaScript's trim and \s know it: the ASCII spaces,
// the no-break space and the other Unicode space separators, the line and paragraph separators and
// the byte-order mark.
function isWhiteSpaceCode(code) {
  if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
  return code === 0xA0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200A) || code === 0x2028
    || code === 0x2029 || code === 0x202F || code === 0x205F || code === 0x3000 || code === 0xFEFF;
}

// Counts of a text, in one pass: words are the runs of characters that are not white space.
function countDocumentText(text) {
  let words = 0;
  let lines = 1;
  let inWord = false;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === 10) lines += 1;
    if (isWhiteSpaceCode(code)) inWord = false;
    else if (!inWord) {
      inWord = true;
      words += 1;
    }
  }
  return {
    words,
    characters: text.length,
    lines,
    readingTime: words >= 10 ? Math.ceil(words / READING_WORDS_PER_MINUTE) + ' min read' : '',
  };
}

// The stored goal, read afresh; 0 (no goal) when absent or not a positive number.
function storedWordGoal() {
  const goal = parseInt(localStorage.getItem(WORD_GOAL_KEY), 10);
  return goal > 0 ? goal : 0;
}

function progressLabelText(words, goal) {
  return goal > words ? countLabel(goal - words, 'word') + ' to go' : 'Goal reached! (' + words + ' / ' + goal + ')';
}

function updateStatus() {
  const counts = countDocumentText(editor.value);
  statusWords.textContent = countLabel(counts.words, 'word');
  statusChars.textContent = countLabel(counts.characters, 'character');
  statusLines.textContent = countLabel(counts.lines, 'line');
  document.getElementById('status-read-time').textContent = counts.readingTime;
  updateProgress(counts.words);
}

// Looks its elements and the stored goal up on every call; holds nothing between calls.
function updateProgress(words) {
  const goal = storedWordGoal();
  const strip = document.getElementById('progress-wrap');
  if (!strip) return;
  if (goal === 0) {
    strip.hidden = true;
    return;
  }
  strip.hidden = false;
  const bar = document.getElementById('progress-bar');
  bar.style.width = Math.min(100, (words / goal) * 100) + '%';
  bar.classList.toggle('goal-met', words >= goal);
  document.getElementById('progress-label').textContent = progressLabelText(words, goal);
}

function initWordGoal() {
  const popover = document.getElementById('goal-popover');
  const input = document.getElementById('goal-input');
  const setButton = document.getElementById('goal-set');

  statusWords.addEventListener('click', () => {
    input.value = localStorage.getItem(WORD_GOAL_KEY) || '';
    popover.hidden = !popover.hidden;
    if (!popover.hidden) input.focus();
  });

  setButton.addEventListener('click', () => {
    const goal = parseInt(input.value, 10);
    if (goal > 0) localStorage.setItem(WORD_GOAL_KEY, String(goal));
    popover.hidden = true;
    render();
  });

  document.getElementById('goal-clear').addEventListener('click', () => {
    localStorage.removeItem(WORD_GOAL_KEY);
    popover.hidden = true;
    document.getElementById('progress-wrap').hidden = true;
  });

  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') setButton.click();
    else if (event.key === 'Escape') popover.hidden = true;
  });

  document.addEventListener('click', (event) => {
    if (popover.hidden || popover.contains(event.target) || statusWords.contains(event.target)) return;
    popover.hidden = true;
  });
}
