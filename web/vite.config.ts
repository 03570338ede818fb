import { defineConfig } from 'vitest/config';

// One script bundle and one stylesheet with content-hashed names under assets/; the fonts keep
// their own hashed files so the browser caches them apart from the app.
export default defineConfig({
  base: './',
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: process.env.TVQ_WEB_OUT || 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    target: 'es2020',
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: (info) =>
          info.names?.[0]?.endsWith('.css') ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  // The proxy keeps the page's Host header (no changeOrigin), so the service sees the app's own origin and
  // needs no build that accepts the development server's origin.
  server: { port: 5173, proxy: { '/api': 'http://127.0.0.1:9164', '/ws': { target: 'ws://127.0.0.1:9164', ws: true } } },
  // A loaded machine may take seconds to transform and start a file: only a hang reaches these bounds.
  test: { environment: 'node', include: ['tests/unit/**/*.test.ts'], testTimeout: 60_000, hookTimeout: 60_000 },
});
