// Types of the page API that the zelkor client shim offers as `window.zelk`.
// Answers whose shape the app runtime defines are typed `any` (or a generic
// parameter the caller may name); everything the shim itself builds is exact.
// Use with: /// <reference path="zelk.d.ts" />

declare namespace Zelk {
  type Reply<T = any> = Promise<T>;
  /** Removes the subscription it was returned by. */
  type Unsubscribe = () => void;
  type Options = Record<string, unknown>;
  type ScreenRef = string | number | { id: string | number };
  type Units = 'logical' | 'physical' | string;
  type ResizeEdge = 'nw' | 'ne' | 'sw' | 'se' | 'n' | 's' | 'w' | 'e';

  interface Api {
    call<T = any>(method: string, params?: unknown): Reply<T>;
    on(event: string, fn: (data: any) => void): Unsubscribe;
    off(event: string, fn: (data: any) => void): void;
  }

  interface FetchInit {
    method?: string;
    headers?: Headers | [string, string][] | Record<string, string>;
    body?: string | URLSearchParams | ArrayBuffer | ArrayBufferView | Blob | null | { toString(): string };
    redirect?: 'follow' | 'manual' | 'error';
    /** Stream the body through fetch.pull instead of receiving it whole. */
    stream?: boolean;
  }

  interface Requirement {
    id?: string;
    ok: boolean;
    feature?: string;
    detail?: string;
    install?: { manager?: string; command?: string; packages?: string[] };
    [key: string]: unknown;
  }

  interface PromptMissingOptions {
    title?: string;
    ok?: string;
    cancel?: string;
  }

  interface System {
    os(): 'windows' | 'linux' | 'macos';
    isMacOS(): boolean;
    isWindows(): boolean;
    isLinux(): boolean;
    info<T = any>(): Reply<T>;
    architecture(): Reply<string | undefined>;
    capabilities<T = any>(): Reply<T>;
    locale<T = any>(): Reply<T>;
    battery<T = any>(): Reply<T>;
    wifi<T = any>(): Reply<T>;
    idleTime<T = any>(): Reply<T>;
    requirements(ids?: string[] | null, opts?: { refresh?: boolean }): Reply<Requirement[]>;
    missing(ids?: string[] | null): Reply<Requirement[]>;
    promptMissing(ids?: string[] | null, opts?: PromptMissingOptions): Reply<{ missing: Requirement[]; copied: boolean }>;
  }

  interface MenuCalls {
    set(menus: unknown[]): Reply;
    update(id: string, patch: Options): Reply;
    get(id: string): Reply;
  }

  interface WinMenu extends MenuCalls {
    reset(): Reply;
  }

  interface Win {
    /** This window's id: "main" in the main window. */
    readonly id: string;
    open(id: string, opts?: Options): Reply;
    close(id?: string): Reply;
    windows<T = any>(): Reply<T>;
    setTitle(title: string): Reply;
    setSize(width: number, height: number, opts?: { units?: Units }): Reply;
    hide(opts?: Options): Reply;
    show(opts?: Options): Reply;
    center(): Reply;
    minimize(): Reply;
    fullscreen(): Reply;
    ensureOnScreen(): Reply;
    restore(): Reply;
    setAlwaysOnTop(enabled: boolean): Reply;
    setResizable(enabled: boolean): Reply;
    setClickThrough(enabled: boolean): Reply;
    setAllSpaces(enabled: boolean): Reply;
    setHideOnClose(enabled: boolean): Reply;
    setMinSize(width: number, height: number): Reply;
    setZoom(factor: number): Reply;
    setLevel(level: string): Reply;
    setPosition(x: number, y: number, opts?: { screen?: ScreenRef; units?: Units }): Reply;
    setFullscreen(enabled: boolean, opts?: { screen?: ScreenRef }): Reply;
    getState<T = any>(): Reply<T>;
    onState(fn: (state: any) => void): Unsubscribe;
    setChrome(opts: Options): Reply;
    /** With files, drags them out of the app; otherwise moves the window. */
    startDrag(opts?: { files?: string[]; [key: string]: unknown }): Reply;
    startResize(edge: ResizeEdge): Reply;
    dragOut(opts: { files: string[]; [key: string]: unknown }): Reply;
    zoom(): Reply;
    print(): Reply;
    printToPDF(path: string): Reply;
    find(term: string, opts?: { forward?: boolean; matchCase?: boolean }): Reply;
    stopFind(): Reply;
    menu: WinMenu;
    onDrop(fn: (paths: string[]) => void): Unsubscribe;
    share(opts?: Options): Reply;
  }

  interface Menu extends MenuCalls {
    on(fn: (id: string) => void): Unsubscribe;
    setContext(items: unknown[]): Reply;
    onContext(fn: (id: string) => void): Unsubscribe;
  }

  interface Store {
    get<T = any>(key: string): Reply<T>;
    set(key: string, value: unknown): Reply;
    delete(key: string): Reply;
    all<T = any>(): Reply<T>;
  }

  interface Hotkey {
    register(id: string, combo: string): Reply;
    unregister(id: string): Reply;
    on(fn: (id: string) => void): Unsubscribe;
  }

  interface Theme {
    get<T = any>(): Reply<T>;
    on(fn: (dark: boolean) => void): Unsubscribe;
  }

  interface Tray {
    set(spec: Options): Reply;
    remove(): Reply;
    position<T = any>(): Reply<T>;
    on(fn: (id: string) => void): Unsubscribe;
    onClick(fn: () => void): Unsubscribe;
  }

  interface FilterSpec {
    type?: 'gain' | BiquadFilterType;
    /** Linear for "gain" filters, dB for the others. */
    gain?: number;
    freq?: number;
    q?: number;
  }

  interface PageChain {
    input: GainNode;
    output: GainNode;
    filters(list: FilterSpec[]): true;
    filter(index: number, patch: FilterSpec): true;
    balance(v: number): true;
    clear(): true;
  }

  interface Voice {
    id: any;
    set(patch: { vol?: number; pan?: number; rate?: number }): Reply;
    stop(): Reply;
  }

  interface Sampler {
    load(name: string | number, source: string | ArrayBuffer | ArrayBufferView | Blob): Reply;
    play(name: string | number, opts?: { vol?: number; pan?: number; rate?: number; loop?: boolean }): Reply<Voice>;
    stopAll(): Reply;
    master(v: number): Reply;
    unload(name: string | number): Reply;
  }

  interface Audio {
    filters(list?: FilterSpec[]): Reply;
    filter(index: number, patch?: FilterSpec): Reply;
    balance(v: number): Reply;
    clear(): Reply;
    pageChain(ctx: BaseAudioContext): PageChain;
    sampler: Sampler;
  }

  /** Rejection of audioTap.start and app.mouseTracking.start. */
  interface StartError extends Error {
    code: string;
  }

  interface AudioTap {
    start(opts?: Options): Promise<true>;
    stop(): Reply;
    on(fn: (data: any) => void): Unsubscribe;
  }

  interface Clipboard {
    read<T = any>(): Reply<T>;
    changeCount(): Reply<number>;
    write(data: { text?: string; html?: string; image?: string; [key: string]: unknown }): Reply;
    watch(intervalMs?: number): Reply;
    unwatch(): Reply;
    onChange(fn: (data: any) => void): Unsubscribe;
  }

  interface MacOS {
    applescript(source: string): Reply;
    quickLook(paths: string[]): Reply;
    ocr(path: string): Reply;
    recorder: { start(opts?: Options): Reply; stop(): Reply };
    ai: {
      availability(): Reply;
      generate(prompt: string, opts?: { instructions?: string; tools?: unknown }): Reply;
    };
    selectedText(): Reply;
    otherWindows(): Reply;
    moveWindow(pid: number, rect: { x?: number; y?: number; width?: number; height?: number }): Reply;
  }

  interface FileTypes {
    types?: unknown[];
  }

  interface Dialog {
    openFile(opts?: FileTypes): Reply;
    openFiles(opts?: FileTypes): Reply;
    pickFolder(): Reply;
    saveFile(opts?: FileTypes & { name?: string }): Reply;
    /** A text second argument is the detail line. */
    alert(message: string, opts?: Options | string): Reply;
    confirm(message: string, opts?: Options | string): Reply;
    prompt(message: string, opts?: Options): Reply;
  }

  interface App {
    info<T = any>(): Reply<T>;
    onOpenUrl(fn: (url: string) => void): Unsubscribe;
    onOpenFiles(fn: (paths: string[]) => void): Unsubscribe;
    onNotificationClick(fn: (id: string) => void): Unsubscribe;
    onNotificationAction(fn: (data: any) => void): Unsubscribe;
    onScreensChanged(fn: (data: any) => void): Unsubscribe;
    onMediaKey(fn: (data: any) => void): Unsubscribe;
    update: { check(): Reply; install(): Reply };
    keystroke(combo: string): Reply;
    paste(): Reply;
    permissions: { check(name: string): Reply; request(name: string): Reply };
    mousePosition<T = any>(): Reply<T>;
    mouseTracking: { start(): Promise<{ ok: true }>; stop(): Reply };
    screens<T = any>(): Reply<T>;
    foregroundScreen<T = any>(): Reply<T>;
    paths<T = any>(): Reply<T>;
    frontmostApp<T = any>(): Reply<T>;
    pickColor<T = any>(): Reply<T>;
    voices<T = any>(): Reply<T>;
    stopSpeaking(): Reply;
    screenAt(x: number, y: number): Reply;
    screenFor(rect: { x: number; y: number; width: number; height: number }): Reply;
    matchScreen(saved: unknown): Reply;
    setAsDefaultHandler(ext: string): Reply;
    shell: { open(target: string): Reply; reveal(path: string): Reply; trash(path: string): Reply };
    launchAtLogin: { get(): Reply<boolean>; set(enabled: boolean): Reply };
    badge(text: string): Reply;
    attention(opts?: Options): Reply;
    icon(path: string): Reply;
    progress(value: number): Reply;
    presence(mode: string): Reply;
    power: { preventSleep(reason: string, opts?: Options): Reply; allowSleep(): Reply };
    spotlight(query: string): Reply;
    beep(): Reply;
    playSound(target: string): Reply;
    captureScreen(screenId?: string | number): Reply;
    thumbnail(path: string, size: number): Reply;
    secrets: { get(key: string): Reply; delete(key: string): Reply; set(key: string, value: string): Reply };
    authenticate(reason: string): Reply;
    nowPlaying: { set(info?: Options): Reply; clear(): Reply };
    say(text: string, opts?: Options): Reply;
  }

  type CapabilityAnswer =
    | { ok: true }
    | { ok: false; why: 'unknown' | 'pending' }
    | { ok: false; why: 'gate'; needs: string[] }
    | { ok: false; why: string; feature?: string };

  interface Capabilities {
    /** Settles when the first verdicts arrive, or after 3 seconds; never rejects. */
    readonly ready: Promise<void>;
    /** A path such as "tray.set" or "zelk.tray.set"; "tray.*" asks for any of them. */
    can(path: string): boolean;
    get(path: string): CapabilityAnswer;
    list(): string[];
    onChange(fn: (change: { added: string[]; removed: string[] }) => void): Unsubscribe;
    refresh(): Promise<void>;
  }

  interface PageApi {
    api: Api;
    fetch(url: string | URL, init?: FetchInit): Promise<Response>;
    proxyURL(url: string | URL): string;
    embedURL(url: string): Reply;
    fileURL(path: string): string;
    log(msg: unknown): Reply;
    quit(): Reply;
    notify(title: string, body?: string, opts?: Options): Reply;
    system: System;
    win: Win;
    menu: Menu;
    store: Store;
    hotkey: Hotkey;
    theme: Theme;
    tray: Tray;
    audio: Audio;
    audioTap: AudioTap;
    clipboard: Clipboard;
    macos: MacOS;
    dialog: Dialog;
    app: App;
    capabilities: Capabilities;
  }

  interface SamplerHost {
    load(name: string, path: string): Promise<void>;
    play(id: string, name: string, vol?: number, pan?: number, rate?: number, loop?: boolean): void;
    set(id: string, vol?: number, pan?: number, rate?: number): void;
    stop(id: string): void;
    stopAll(): void;
    master(v: number): void;
    unload(name: string): void;
  }
}

interface Window {
  readonly zelk: Zelk.PageApi;
  __emit(message: { event: string; data?: unknown }): void;
  readonly __zelkSampler: Zelk.SamplerHost;
}

declare const zelk: Zelk.PageApi;
