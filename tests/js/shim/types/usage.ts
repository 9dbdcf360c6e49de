/// <reference path="../../../../scripts/zelk.d.ts" />
// How an app's page uses the API; compiled with tsc --noEmit by types.test.mjs.
// Each @ts-expect-error line must stay an error, or the check fails.

async function page(): Promise<void> {
  const id: string = zelk.win.id;
  await zelk.win.open('settings', { url: '/settings.html', width: 400 });
  await zelk.win.setPosition(10, 20, { screen: { id: 's2' }, units: 'logical' });
  await zelk.win.startResize('se');
  const off: () => void = zelk.menu.on((menuId: string) => console.log(menuId, id));
  off();
  window.zelk.app.onOpenFiles((paths) => paths.forEach((p) => p.toUpperCase()));
  zelk.tray.onClick(() => undefined);
  zelk.theme.on((dark: boolean) => document.body.classList.toggle('dark', dark));

  const response: Response = await zelk.fetch('https://api.example/x', {
    method: 'POST', headers: [['a', 'b']], body: new Uint8Array([1]), stream: true,
  });
  const text: string = await response.text();
  const media: string = zelk.proxyURL(text) + zelk.fileURL('C:\\a.mp3');

  await zelk.capabilities.ready;
  if (zelk.capabilities.can('tray.*')) console.log(zelk.capabilities.list().join(','), media);
  const answer = zelk.capabilities.get('clipboard.onChange');
  if (!answer.ok && answer.why === 'gate' && 'needs' in answer) console.log(answer.needs);

  const { missing, copied } = await zelk.system.promptMissing(['ffmpeg'], { title: 'Needs' });
  console.log(missing.map((m) => m.feature), copied);
  const tapOk: true = await zelk.audioTap.start();
  const tracking: { ok: true } = await zelk.app.mouseTracking.start();
  console.log(tapOk, tracking);

  const voice = await zelk.audio.sampler.play('kick', { vol: 0.5 });
  await voice.set({ pan: -1 });
  const chain = zelk.audio.pageChain(new AudioContext());
  chain.filters([{ type: 'lowpass', freq: 800 }]);
  await zelk.dialog.confirm('Delete?', 'This cannot be undone');
  const value = await zelk.store.get<{ n: number }>('k');
  console.log(value.n, zelk.system.os() === 'windows');
  window.__zelkSampler.play('v1', 'kick', 1, 0, 1, false);

  // @ts-expect-error the window id is read-only
  zelk.win.id = 'other';
  // @ts-expect-error prompt takes no text as its options
  await zelk.dialog.prompt('Name?', 'text');
  // @ts-expect-error not a resize edge
  await zelk.win.startResize('top');
  // @ts-expect-error a subscription hands back a remover, not a promise
  await zelk.hotkey.on(() => 1).then(() => 0);
  // @ts-expect-error no such namespace
  zelk.nothing.here();
}

void page;
