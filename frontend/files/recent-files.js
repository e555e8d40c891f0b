// The recent-files list: the last ten files opened or saved, one entry per name, kept in IndexedDB so
// that File System Access handles survive a restart, and shown in the drop-down under Recent.

// The store of recent entries ({ id, name, handle, ts }). Every operation opens its own connection.
const recentFiles = {
  DB_NAME: 'qmere',
  STORE: 'recent',
  MAX: 10,
  db: null,

  open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(this.DB_NAME, 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore(this.STORE, { keyPath: 'id', autoIncrement: true });
      };
      request.onsuccess = () => {
        this.db = request.result;
        resolve(request.result);
      };
      request.onerror = () => reject(request.error);
    });
  },

  // One request in a transaction of its own.
  request(db, mode, makeRequest) {
    return new Promise((resolve, reject) => {
      const request = makeRequest(db.transaction(this.STORE, mode).objectStore(this.STORE));
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  },

  // Newest first; entries of equal time keep the store's order (the sort is stable).
  async entries(db) {
    const all = await this.request(db, 'readonly', (store) => store.getAll());
    return all.sort((a, b) => b.ts - a.ts);
  },

  async getAll() {
    return this.entries(await this.open());
  },

  // Puts the name at the top: an older entry of the same name goes, and so do the oldest entries
  // beyond the limit, so the list holds each name once and at most MAX entries.
  async add(name, handle) {
    const db = await this.open();
    for (const entry of (await this.entries(db)).filter((item) => item.name === name)) {
      await this.request(db, 'readwrite', (store) => store.delete(entry.id));
    }
    for (const entry of (await this.entries(db)).slice(this.MAX - 1)) {
      await this.request(db, 'readwrite', (store) => store.delete(entry.id));
    }
    await this.request(db, 'readwrite', (store) => store.add({ name, handle, ts: Date.now() }));
  },

  async remove(id) {
    await this.request(await this.open(), 'readwrite', (store) => store.delete(id));
  },

  async clear() {
    await this.request(await this.open(), 'readwrite', (store) => store.clear());
  },
};

// Best effort: a failing database never disturbs the open or save that records a file.
function addRecentFile(name, handle) {
  return recentFiles.add(name, handle).catch(() => {});
}

// Age of an entry as the list shows it; a time in the future reads "just now".
function timeAgo(ts) {
  const seconds = Math.floor((Date.now() - ts) / 1000);
  if (seconds < 60) return 'just now';
  if (seconds < 3600) return Math.floor(seconds / 60) + 'm ago';
  if (seconds < 86400) return Math.floor(seconds / 3600) + 'h ago';
  return Math.floor(seconds / 86400) + 'd ago';
}

function initRecentFiles() {
  const button = document.getElementById('btn-recent');
  const dropdown = document.getElementById('recent-dropdown');
  const list = document.getElementById('recent-list');

  function itemMarkup(entry) {
    const name = escapeHtml(entry.name);
    return '<div class="recent-item" data-id="' + entry.id + '">' +
      '<span class="recent-item-name" title="' + name + '">&#128196; ' + name + '</span>' +
      '<span class="recent-item-time">' + timeAgo(entry.ts) + '</span></div>';
  }

  // Only entries with a handle reopen; a refused permission ends the click without a word.
  async function reopen(entry) {
    if (!entry.handle) return;
    try {
      if ((await entry.handle.requestPermission({ mode: 'read' })) !== 'granted') return;
      const text = await readFileText(await entry.handle.getFile());
      openFileInNewTab(entry.handle.name, text, entry.handle);
      dropdown.hidden = true;
    } catch (error) {
      reportFailure('Could not open file: ', error);
    }
  }

  async function renderRecentList() {
    let entries;
    try {
      entries = await recentFiles.getAll();
    } catch (error) {
      return; // The list keeps what it showed.
    }
    if (entries.length === 0) {
      list.innerHTML = '<div class="recent-empty">No recent files</div>';
      return;
    }
    list.innerHTML = entries.map(itemMarkup).join('');
    list.querySelectorAll('.recent-item').forEach((item, index) => {
      item.addEventListener('click', () => reopen(entries[index]));
    });
  }

  button.addEventListener('click', (event) => {
    event.stopPropagation();
    dropdown.hidden = !dropdown.hidden;
    if (!dropdown.hidden) renderRecentList();
  });
  dropdown.addEventListener('click', (event) => event.stopPropagation());
  document.addEventListener('click', () => {
    dropdown.hidden = true;
  });
  document.getElementById('recent-clear').addEventListener('click', () => {
    recentFiles.clear().then(renderRecentList, () => {});
  });
}
