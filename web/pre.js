// Runs before main: the data folder (the key-value store and the analytics log) lives in the
// browser's storage. IndexedDB is read into memory first; korrinPersist writes the folder back,
// one transaction per call, and a call while one runs queues one more.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/home/web_user/.local/share/korrin';
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('korrin-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('korrin: cannot read the saved data: ' + err);
    removeRunDependency('korrin-storage');
  });
  var running = false, again = false;
  Module.korrinPersist = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('korrin: cannot save to the browser storage: ' + err);
      Module.korrinPersisted = (Module.korrinPersisted || 0) + 1;
      if (again) {
        again = false;
        Module.korrinPersist();
      }
    });
  };
});
