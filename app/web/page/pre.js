// Runs inside the game's module before it starts: the save folder in IndexedDB, copying it out
// after writes, and the page's visibility reaching the game at once.
(function () {
  var refused = false;
  var inFlight = false;
  var again = false;

  // Writes close together go out as one copy; one more follows a copy that was overtaken.
  Module.throngSave = function () {
    if (refused) return;
    if (inFlight) {
      again = true;
      return;
    }
    inFlight = true;
    FS.syncfs(false, function (error) {
      inFlight = false;
      if (error) console.warn('throng: the save could not be written to IndexedDB', error);
      if (again) {
        again = false;
        Module.throngSave();
      }
    });
  };

  // True once every write so far is in IndexedDB (tests wait for it before a reload).
  Module.throngSaveIdle = function () { return !inFlight && !again; };

  // The save is read back before main runs.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('throng-save');
    var done = function (error) {
      if (error) {
        refused = true;
        console.warn('throng: no IndexedDB, progress is kept for this visit only', error);
        if (Module.throngStorageRefused) Module.throngStorageRefused(String(error));
      }
      removeRunDependency('throng-save');
    };
    try {
      FS.syncfs(true, done);
    } catch (error) {
      done(error);
    }
    // ?layout=FILE plays a level file served beside the page (a designer's draft, a benchmark).
    var layout = new URLSearchParams(location.search).get('layout');
    if (layout) {
      addRunDependency('throng-layout');
      fetch(layout).then(function (response) {
        if (!response.ok) throw new Error(layout + ': ' + response.status + ' ' + response.statusText);
        return response.text();
      }).then(function (text) {
        FS.writeFile('/layout.json', text);
      }).catch(function (error) {
        console.warn('throng: cannot load the layout', error);
      }).finally(function () {
        removeRunDependency('throng-layout');
      });
    }
  });

  var tell = function (hidden) {
    if (Module.calledRun && Module._throng_set_hidden) Module._throng_set_hidden(hidden ? 1 : 0);
  };
  document.addEventListener('visibilitychange', function () { tell(document.visibilityState === 'hidden'); });
  // A closed tab or a page left for another: the last chance to write the save.
  window.addEventListener('pagehide', function () { tell(true); });
  window.addEventListener('pageshow', function (event) { if (event.persisted) tell(false); });

  // Read-only state for tests and the curious.
  Module.throngState = function () {
    if (!Module.calledRun || !Module._throng_state) return { running: false };
    return JSON.parse(UTF8ToString(Module._throng_state()));
  };
})();
